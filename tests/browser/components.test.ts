import type { Page } from "@playwright/test";
import { expect, test } from "./harness";

const changes = (page: Page) => page.evaluate(() => window.harness.componentChanges);

test.beforeEach(async ({ page, harnessUrl }) => {
  await page.goto(`${harnessUrl}?mode=components`);
  await expect(page.locator("#balls")).toBeVisible();
});

test.describe("number box", () => {
  test("keeps at most the first two digits of what is typed or pasted, full-width digits as ASCII", async ({ page }) => {
    const box = page.getByRole("textbox", { name: "号码" });
    await expect(box).toHaveAttribute("inputmode", "numeric");
    await box.fill("");
    await box.pressSequentially("a1２3");
    await expect(box).toHaveValue("12");
    await expect(page.getByText("来源：香术特码 12")).toBeVisible();
    await box.fill("x7y");
    await expect(box).toHaveValue("7");
    // A key that only gets dropped leaves the value, and reports no change.
    await box.press("End");
    await box.press("q");
    await expect(box).toHaveValue("7");
    expect(await changes(page)).toEqual(["number:", "number:1", "number:12", "number:7"]);
  });

  test("leaves an input method's composition alone and filters the committed text", async ({ page }) => {
    const box = page.getByRole("textbox", { name: "号码" });
    await box.fill("");
    const cdp = await page.context().newCDPSession(page);
    await cdp.send("Input.imeSetComposition", { text: "４ｓ", selectionStart: 2, selectionEnd: 2 });
    await expect(box).toHaveValue("４ｓ");
    expect(await changes(page)).toEqual(["number:"]);
    await cdp.send("Input.insertText", { text: "４九5" });
    await expect(box).toHaveValue("45");
    expect(await changes(page)).toEqual(["number:", "number:45"]);
  });

  test("is labelled by its field, described by the hint, and marked invalid with the error line", async ({ page }) => {
    const box = page.getByLabel("号码", { exact: true });
    await box.fill("88");
    await expect(page.getByRole("alert")).toHaveText("号码范围是 01–49");
    await expect(box).toHaveAttribute("aria-invalid", "true");
    await expect(box).toHaveAccessibleDescription("来源：香术特码 88 号码范围是 01–49");
    await box.fill("8");
    await expect(page.getByRole("alert")).toHaveCount(0);
    await expect(box).not.toHaveAttribute("aria-invalid");
    await expect(box).toHaveAccessibleDescription("来源：香术特码 08");
  });
});

test.describe("kind chips and segmented control", () => {
  test("are radio groups with one tab stop; arrows, Home and End move the choice and the focus", async ({ page }) => {
    const kinds = page.getByRole("radiogroup", { name: "号码分类", exact: true });
    await expect(kinds.getByRole("radio")).toHaveText(["澳术", "香术", "福术", "体术"]);
    await expect(kinds.getByRole("radio", { name: "香术" })).toHaveAttribute("aria-checked", "true");
    await expect(kinds.locator('[tabindex="0"]')).toHaveText("香术");
    await kinds.getByRole("radio", { name: "香术" }).focus();
    await page.keyboard.press("ArrowRight");
    await expect(kinds.getByRole("radio", { name: "福术" })).toBeFocused();
    await expect(kinds.getByRole("radio", { name: "福术" })).toHaveAttribute("aria-checked", "true");
    await expect(page.getByText("01 – 16")).toBeVisible();
    await page.keyboard.press("End");
    await page.keyboard.press("ArrowDown");
    await expect(kinds.getByRole("radio", { name: "澳术" })).toBeFocused();
    await page.keyboard.press("ArrowUp");
    await page.keyboard.press("Home");
    await expect(kinds.locator('[tabindex="0"]')).toHaveText("澳术");

    // Tab leaves the group for the next one, landing on its checked option.
    await page.keyboard.press("Tab");
    const roles = page.getByRole("radiogroup", { name: "平码或特码" });
    await expect(roles.getByRole("radio", { name: "特码" })).toBeFocused();
    await page.keyboard.press("ArrowLeft");
    await expect(roles.getByRole("radio", { name: "平码" })).toHaveAttribute("aria-checked", "true");
    await roles.getByRole("radio", { name: "特码" }).click();
    expect(await changes(page)).toEqual(["kind:fc", "kind:dlt", "kind:aomen", "kind:dlt", "kind:aomen", "role:flat", "role:special"]);
  });

  test("a filter offers 全部 first and shows each count, a dash for one not known", async ({ page }) => {
    const filter = page.getByRole("radiogroup", { name: "按号码分类筛选" });
    await expect(filter.getByRole("radio")).toHaveText(["全部12", "澳术5", "香术4", "福术3", "体术—"]);
    await filter.getByRole("radio", { name: /体术/ }).click();
    await expect(filter.getByRole("radio", { name: /体术/ })).toHaveAttribute("aria-checked", "true");
    await expect(filter.getByRole("radio", { name: /全部/ })).toHaveAttribute("aria-checked", "false");
  });
});

test("the number ball shows two digits in the kind's ink, following a change of theme", async ({ page }) => {
  const balls = page.locator("#balls .number-ball");
  await expect(balls).toHaveText(["07", "07", "07", "07", "16", "03", "49", "100", "05"]);
  const fcInk = () => balls.nth(2).evaluate((ball) => (ball as HTMLElement).style.getPropertyValue("--ball-ink"));
  expect(await fcInk()).toBe("#8a6200");
  await page.evaluate(() => window.harness.chooseSetting({ theme: "pu" }));
  await expect.poll(fcInk).toBe("#f5c518");
  await expect(page.getByRole("img", { name: "术 05" })).toHaveText("05");
});

test("highlighted text marks the query's matches and keeps markup in a record as text", async ({ page }) => {
  const line = page.locator("#highlight p");
  await expect(line).toHaveText("飞来一只<b>鸟</b>，飞走了");
  await expect(line.locator("mark")).toHaveText(["鸟", "飞走"]);
  await expect(line.locator("b")).toHaveCount(0);
});

test.describe("sheet", () => {
  test("takes the focus, keeps Tab inside, stops the page scrolling, and gives the focus back on Escape", async ({ page }) => {
    const opener = page.getByRole("button", { name: "打开查找" });
    await opener.click();
    const sheet = page.getByRole("dialog", { name: "按号码查找" });
    await expect(sheet).toHaveAccessibleDescription(/先选类型/);
    await expect(sheet.getByRole("textbox", { name: "关键字" })).toBeFocused();
    await expect(page.locator("body")).toHaveClass(/sheet-open/);
    await page.mouse.move(100, 400);
    await page.mouse.wheel(0, 600);
    await page.waitForTimeout(100);
    expect(await page.evaluate(() => window.scrollY)).toBe(0);

    for (const name of ["再开一层", "问一下", "完成", "关闭"]) {
      await page.keyboard.press("Tab");
      await expect(sheet.getByRole("button", { name })).toBeFocused();
    }
    await page.keyboard.press("Shift+Tab");
    await expect(sheet.getByRole("button", { name: "完成" })).toBeFocused();

    await page.keyboard.press("Escape");
    await expect(sheet).toBeHidden();
    await expect(opener).toBeFocused();
    await expect(page.locator("body")).not.toHaveClass(/sheet-open/);
  });

  test("Escape closes only the innermost sheet, and only the dialog while one is above", async ({ page }) => {
    await page.getByRole("button", { name: "打开查找" }).click();
    const outer = page.getByRole("dialog", { name: "按号码查找" });
    await outer.getByRole("button", { name: "再开一层" }).click();
    await expect(page.getByRole("dialog", { name: "里层" })).toBeVisible();
    await page.keyboard.press("Escape");
    await expect(page.getByRole("dialog", { name: "里层" })).toBeHidden();
    await expect(outer).toBeVisible();
    await expect(outer.getByRole("button", { name: "再开一层" })).toBeFocused();

    await outer.getByRole("button", { name: "问一下" }).click();
    await expect(page.getByRole("dialog", { name: "请确认" })).toBeVisible();
    await page.keyboard.press("Escape");
    await expect(page.getByRole("dialog", { name: "请确认" })).toBeHidden();
    await expect(outer).toBeVisible();
    // The dialog's mark went with it; the sheet still holds the page.
    await expect(page.locator("body")).toHaveClass(/sheet-open/);
    await expect(outer.getByRole("button", { name: "问一下" })).toBeFocused();
    await page.keyboard.press("Escape");
    await expect(outer).toBeHidden();
    expect(await changes(page)).toEqual(["confirm:false"]);
  });

  test("a press that starts on the backdrop closes it without reaching the page; a drag out of it does not", async ({ page }) => {
    // Without the slide-in the drawer's box is final at once.
    await page.emulateMedia({ reducedMotion: "reduce" });
    const behind = page.locator("#behind");
    const spot = await behind.boundingBox();
    if (!spot) throw new Error("no button behind");
    const x = spot.x + spot.width / 2;
    const y = spot.y + spot.height / 2;

    await page.getByRole("button", { name: "打开详情" }).click();
    const drawer = page.getByRole("dialog", { name: "记录详情" });
    const panel = await drawer.boundingBox();
    if (!panel) throw new Error("no drawer");
    expect(x).toBeLessThan(panel.x);
    await page.mouse.move(panel.x + 100, panel.y + 300);
    await page.mouse.down();
    await page.mouse.move(x, y, { steps: 5 });
    await page.mouse.up();
    await expect(drawer).toBeVisible();

    await page.mouse.click(x, y);
    await expect(drawer).toBeHidden();
    await expect(behind).toHaveText("背后 0");
  });
});

test("the back-to-top control shows once the page has scrolled by a window, and hides while any form is on screen", async ({ page }) => {
  const backToTop = page.getByRole("button", { name: "返回顶部" });
  await page.evaluate(() => (document.body.style.minHeight = "400vh"));
  await page.evaluate(() => window.scrollTo(0, innerHeight * 0.5));
  await expect(backToTop).toHaveCount(0);
  await page.evaluate(() => window.scrollTo(0, innerHeight * 2));
  await expect(backToTop).toBeVisible();
  await page.getByRole("button", { name: "切换记一条表单" }).click();
  await expect(backToTop).toBeHidden();
  await page.getByRole("button", { name: "切换推算表单" }).click();
  await page.getByRole("button", { name: "切换记一条表单" }).click();
  await expect(backToTop).toBeHidden();
  await page.getByRole("button", { name: "切换推算表单" }).click();
  // The presses scrolled their buttons back into view.
  await page.evaluate(() => window.scrollTo(0, innerHeight * 2));
  await expect(backToTop).toBeVisible();
});
