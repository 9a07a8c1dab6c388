import { expect, test, type Page } from "@playwright/test";

/** The computed style of the first matching element (or of its pseudo-element), for the named properties. */
function styleOf(page: Page, selector: string, properties: string[], pseudo?: string): Promise<string[]> {
  return page
    .locator(selector)
    .first()
    .evaluate((element, [names, part]) => names.map((name) => getComputedStyle(element, part).getPropertyValue(name)), [properties, pseudo ?? null] as const);
}

/** A theme token as the page resolves it. */
function token(page: Page, name: string): Promise<string> {
  return page.evaluate((variable) => {
    const probe = document.createElement("span");
    probe.style.color = `var(${variable})`;
    document.body.append(probe);
    const colour = getComputedStyle(probe).color;
    probe.remove();
    return colour;
  }, name);
}

test.beforeEach(async ({ page }) => {
  await page.addInitScript(() => localStorage.setItem("lanxi.settings", JSON.stringify({ theme: "zhi", size: "normal" })));
});

test("a tap flashes no highlight, and a disabled button shows that it cannot be used", async ({ page }) => {
  await page.goto("/#/import");
  await expect(page.getByRole("heading", { level: 1, name: "导入" })).toBeVisible();
  expect(await styleOf(page, "html", ["-webkit-tap-highlight-color"])).toEqual(["rgba(0, 0, 0, 0)"]);
  await page.evaluate(() => {
    for (const disabled of [false, true]) {
      const button = document.createElement("button");
      button.className = `button button-primary ${disabled ? "probe-off" : "probe-on"}`;
      button.disabled = disabled;
      button.textContent = "备份一次";
      document.querySelector("main")?.append(button);
    }
  });
  const properties = ["cursor", "opacity", "background-color"];
  const [enabled, disabled] = [await styleOf(page, ".probe-on", properties), await styleOf(page, ".probe-off", properties)];
  expect(enabled).toEqual(["pointer", "1", await token(page, "--accent")]);
  expect(disabled[0]).toBe("default");
  expect(Number(disabled[1])).toBeLessThan(1);
  expect(disabled[2]).not.toBe(enabled[2]);
});

test("the record page's 删除 is no heavier than 编辑", async ({ page }) => {
  await page.goto("/#/");
  await page.locator(".list-row-text").first().click();
  await expect(page.getByRole("heading", { level: 1, name: "记录" })).toBeVisible();
  const [edit] = await styleOf(page, ".record-actions .button >> nth=0", ["background-color"]);
  const [background, colour] = await styleOf(page, ".record-actions .button >> nth=1", ["background-color", "color"]);
  expect(background).toBe(edit);
  expect(colour).toBe(await token(page, "--danger-text"));
});

test("the import report's choices take the theme's accent", async ({ page }) => {
  await page.goto("/#/import");
  const chooser = page.waitForEvent("filechooser");
  await page.getByRole("button", { name: "选择 JSON 文件" }).click();
  const file = { format: "lanxi-kb", version: 1, records: [{ content: "屋檐下两只燕子", shu: 2 }] };
  await (await chooser).setFiles({ name: "一条.json", mimeType: "application/json", buffer: Buffer.from(JSON.stringify(file)) });
  await expect(page.getByRole("heading", { level: 2, name: "检查结果" })).toBeVisible();
  expect(await styleOf(page, ".import-mode input[type=radio]", ["accent-color"])).toEqual([await token(page, "--accent")]);
});

test("the 推算 form's boxes hint at the form of a number more faintly than a number entered", async ({ page }) => {
  await page.goto("/#/predictions");
  await page.getByRole("button", { name: "新增推算" }).click();
  const [hint] = await styleOf(page, ".prediction-boxes .number-box", ["opacity"], "::placeholder");
  expect(Number(hint)).toBeLessThan(0.6);
});

test("the figure viewer's backdrop is nearly opaque, and the workspace's search bar ends in a chevron", async ({ page }) => {
  await page.goto("/#/docs");
  await page.locator(".reference-views").getByRole("button", { name: "河图洛书", exact: true }).click();
  await page.getByRole("button", { name: "全屏看图" }).click();
  await expect(page.getByRole("dialog", { name: "河图洛书" })).toBeVisible();
  const [backdrop] = await styleOf(page, ".full-screen-view .sheet-backdrop", ["background-color"]);
  const alpha = Number(/rgba\([^)]*,\s*([\d.]+)\)/.exec(backdrop ?? "")?.[1] ?? 1);
  expect(alpha).toBeGreaterThanOrEqual(0.95);

  await page.goto("/#/pc");
  await expect(page.locator(".pc-workspace button.search-bar .search-bar-chevron")).toBeVisible();
});

test("the back-to-top control is drawn in ink on the black-and-white theme, not in the common red", async ({ page }) => {
  await page.addInitScript(() => localStorage.setItem("lanxi.settings", JSON.stringify({ theme: "shouhui", size: "normal" })));
  await page.goto("/#/");
  await expect(page.locator(".list-row").nth(30)).toBeVisible();
  await page.evaluate(() => window.scrollTo(0, innerHeight * 2));
  await expect(page.getByRole("button", { name: "返回顶部" })).toBeVisible();
  expect(await styleOf(page, ".back-to-top", ["background-color"])).toEqual([await token(page, "--accent")]);
});
