import { expect, test, type Page } from "@playwright/test";
import { skipBuiltinSeeding } from "./builtinSeeding";
import { askedFiles, sharedFiles, standInShareSheet } from "./shareSheet";

/** The phone sizes the notebook is laid out for: a common phone, the common Android width, and the narrowest one still in use. */
const phones = [
  { width: 390, height: 844 },
  { width: 360, height: 740 },
  { width: 320, height: 568 },
];

const hash = (page: Page) => page.evaluate(() => window.location.hash);
const historyLength = (page: Page) => page.evaluate(() => window.history.length);
const tab = (page: Page, caption: string) => page.getByRole("navigation", { name: "主导航" }).getByRole("button", { name: caption });
const heading = (page: Page, name: string) => page.getByRole("heading", { level: 1, name });

/** The smallest target a fingertip hits reliably, in CSS px. */
const TAP = 44;

/**
 * Every visible control whose hit area is smaller than 44 × 44 CSS px: a control under that
 * size passes only when a press anywhere in the 44 px square around its centre still lands on
 * it (through padding, or a hit area that takes in the spacing around it). Each control is
 * scrolled to the middle of the window first, clear of the tab bar. One line each: the
 * control's tag and classes, its text, and its size.
 */
function crampedControls(page: Page): Promise<string[]> {
  return page.evaluate((tap) => {
    const selector =
      'a[href], button, input:not([type="hidden"]), select, textarea, summary, [role="button"], [role="radio"], [role="tab"], [role="checkbox"], [role="switch"], [tabindex]:not([tabindex="-1"])';
    const controls = [...document.querySelectorAll<HTMLElement>(selector)].filter((element) => {
      const style = getComputedStyle(element);
      return style.visibility === "visible" && style.opacity !== "0" && element.getClientRects().length > 0 && !element.matches(".visually-hidden");
    });
    const findings: string[] = [];
    for (const element of controls) {
      const size = element.getBoundingClientRect();
      if (size.width >= tap - 0.5 && size.height >= tap - 0.5) continue;
      element.scrollIntoView({ block: "center", inline: "center" });
      const box = element.getBoundingClientRect();
      const reach = tap / 2 - 1;
      const offsets = [-reach, 0, reach];
      const missed = offsets.some((dx) =>
        offsets.some((dy) => {
          const x = Math.min(Math.max(box.left + box.width / 2 + dx, 0), window.innerWidth - 1);
          const y = Math.min(Math.max(box.top + box.height / 2 + dy, 0), window.innerHeight - 1);
          const hit = document.elementFromPoint(x, y);
          return !(hit && (element.contains(hit) || (hit instanceof HTMLLabelElement && hit.control === element)));
        }),
      );
      if (!missed) continue;
      const name = (element.getAttribute("aria-label") ?? element.textContent ?? "").trim().slice(0, 12);
      findings.push(`${element.tagName.toLowerCase()}.${[...element.classList].join(".")} "${name}" ${Math.round(box.width)}×${Math.round(box.height)}`);
    }
    window.scrollTo(0, 0);
    return findings;
  }, TAP);
}

/** The phone pages and layers to measure: each opened from the page's address by the steps given. */
const measuredPages: { name: string; address: string; open?: (page: Page) => Promise<void> }[] = [
  { name: "观象", address: "#/" },
  { name: "观象 · 按号码查找", address: "#/", open: (page) => page.getByRole("button", { name: "打开号码搜索" }).click() },
  { name: "记录", address: "#/", open: (page) => page.locator(".list-row-text").first().click() },
  { name: "记一条", address: "#/new" },
  { name: "术普", address: "#/numbers" },
  { name: "推算", address: "#/predictions" },
  { name: "推算 · 详情", address: "#/predictions", open: (page) => page.locator(".prediction-row").first().click() },
  { name: "推算 · 新增", address: "#/predictions", open: (page) => page.getByRole("button", { name: "新增推算" }).click() },
  { name: "经藏", address: "#/docs" },
  { name: "经藏 · 河图洛书", address: "#/docs", open: (page) => page.getByRole("button", { name: "河图洛书", exact: true }).click() },
  { name: "设置", address: "#/settings" },
  { name: "导入", address: "#/import" },
];

const settingsRow = (page: Page, label: string) => page.locator(".settings-row", { hasText: label });

for (const phone of phones) {
  test.describe(`on a phone ${phone.width} × ${phone.height}`, () => {
    test.use({ viewport: phone, isMobile: true, hasTouch: true });

    test.describe("export", () => {
      test("goes to the share sheet as a JSON file holding the exported notebook", async ({ page }) => {
        await standInShareSheet(page, "share");
        await page.goto("/#/settings");
        let downloaded = false;
        page.on("download", () => (downloaded = true));
        await settingsRow(page, "导出").getByRole("button", { name: "存成文件" }).click();
        await expect(page.getByRole("status")).toHaveText(/^已导出 lanxi-\d{8}-\d{4}\.json（\d+ 条，含已删除的）$/);
        const [file, ...more] = await sharedFiles(page);
        expect(more).toEqual([]);
        expect(file).toMatchObject({ type: "application/json", caption: "导出记录", files: 1 });
        expect(file?.title).toBe(file?.name);
        const status = (await page.getByRole("status").textContent()) ?? "";
        expect(status).toContain(`已导出 ${file?.name}（`);
        // The text is the exchange document as written: two-space JSON with every record entry counted in the message.
        const document = JSON.parse(file?.text ?? "") as { format: string; version: number; records: unknown[] };
        expect(file?.text).toBe(JSON.stringify(document, null, 2));
        expect(document).toMatchObject({ format: "lanxi-kb", version: 1, app_version: "v1.1.0" });
        expect(status).toContain(`（${document.records.length} 条，`);
        expect(document.records.length).toBeGreaterThan(1000);
        expect(downloaded).toBe(false);
      });

      test("a sheet that does not take the file leaves the download", async ({ page }) => {
        await skipBuiltinSeeding(page);
        await standInShareSheet(page, "refuse");
        await page.goto("/#/settings");
        const download = page.waitForEvent("download");
        await settingsRow(page, "导出").getByRole("button", { name: "存成文件" }).click();
        const file = await download;
        expect(file.suggestedFilename()).toMatch(/^lanxi-\d{8}-\d{4}\.json$/);
        await expect(page.getByRole("status")).toHaveText(`已导出 ${file.suggestedFilename()}（0 条，含已删除的）`);
        // The sheet was asked about this very file before the download took over.
        expect(await askedFiles(page)).toEqual([{ name: file.suggestedFilename(), type: "application/json" }]);
        expect(await sharedFiles(page)).toEqual([]);
      });

      test("a sheet the user closes reads 已取消导出 and downloads nothing", async ({ page }) => {
        await skipBuiltinSeeding(page);
        await standInShareSheet(page, "cancel");
        await page.goto("/#/settings");
        let downloaded = false;
        page.on("download", () => (downloaded = true));
        await settingsRow(page, "导出").getByRole("button", { name: "存成文件" }).click();
        await expect(page.getByRole("status")).toHaveText("已取消导出");
        expect(downloaded).toBe(false);
      });
    });

    test.describe("the back action", () => {
      test("closes the search sheet and nothing else; the sheet's own buttons leave no step behind", async ({ page }) => {
        await page.goto("/#/numbers");
        await tab(page, "观象").click();
        await expect(heading(page, "观象")).toBeVisible();
        const sheet = page.getByRole("dialog", { name: "按号码查找" });
        const opener = page.getByRole("button", { name: "打开号码搜索" });

        await opener.click();
        await expect(sheet).toBeVisible();
        const whileOpen = await historyLength(page);
        await sheet.getByRole("button", { name: "关闭" }).click();
        await expect(sheet).toHaveCount(0);
        await opener.click();
        await sheet.getByRole("button", { name: "完成" }).click();
        await expect(sheet).toHaveCount(0);
        // Closed by its own buttons twice: the history is no longer than while it was open, and one back leaves the list.
        expect(await historyLength(page)).toBe(whileOpen);
        await opener.click();
        await expect(sheet).toBeVisible();

        await page.goBack();
        await expect(sheet).toHaveCount(0);
        expect(await hash(page)).toBe("#/");
        await expect(heading(page, "观象")).toBeVisible();
        await page.goBack();
        await expect(heading(page, "术普")).toBeVisible();
      });

      test("closes the figure viewer, then a confirm dialog, each before its page", async ({ page }) => {
        await page.goto("/#/numbers");
        await tab(page, "经藏").click();
        await page.getByRole("button", { name: "河图洛书", exact: true }).click();
        await page.getByRole("button", { name: "全屏看图" }).click();
        await expect(page.getByRole("dialog", { name: "河图洛书" })).toBeVisible();
        await page.goBack();
        await expect(page.getByRole("dialog")).toHaveCount(0);
        expect(await hash(page)).toBe("#/docs");

        await tab(page, "观象").click();
        await page.locator(".list-row").first().click();
        await expect(heading(page, "记录")).toBeVisible();
        const detail = await hash(page);
        await page.getByRole("button", { name: "删 除" }).click();
        await expect(page.getByRole("dialog")).toContainText("删除后不可恢复，确定删除？");
        await page.goBack();
        await expect(page.getByRole("dialog")).toHaveCount(0);
        expect(await hash(page)).toBe(detail);
        await expect(heading(page, "记录")).toBeVisible();
        await page.goBack();
        await expect(heading(page, "观象")).toBeVisible();
      });

      test("closes a dialog over a prediction's detail, then the detail, then leaves 推算", async ({ page }) => {
        await page.goto("/#/numbers");
        await tab(page, "推算").click();
        await page.locator(".prediction-row").first().click();
        await expect(page.getByRole("button", { name: "返回推算" })).toBeVisible();
        await page.getByRole("button", { name: "删除", exact: true }).click();
        await expect(page.getByRole("dialog")).toContainText("删除这组推算");
        await page.goBack();
        await expect(page.getByRole("dialog")).toHaveCount(0);
        await expect(page.getByRole("button", { name: "返回推算" })).toBeVisible();
        await page.goBack();
        await expect(page.locator(".prediction-row").first()).toBeVisible();
        expect(await hash(page)).toBe("#/predictions");
        await page.goBack();
        await expect(heading(page, "术普")).toBeVisible();
      });

      test("after a reload with a sheet open, the next back goes to the page before, not to the same page again", async ({ page }) => {
        await page.goto("/#/settings");
        await page.goto("/#/");
        await page.getByRole("button", { name: "打开号码搜索" }).click();
        await expect(page.locator("[aria-modal=true]")).toHaveCount(1);
        await page.reload();
        await expect(heading(page, "观象")).toBeVisible();
        await expect(page.locator("[aria-modal=true]")).toHaveCount(0);
        await page.goBack();
        await expect(heading(page, "设置")).toBeVisible();
      });

      test("after the leave question is answered, the page left is one back step away and the one before it two", async ({ page }) => {
        await skipBuiltinSeeding(page);
        await page.goto("/#/");
        await page.goto("/#/new");
        await page.getByRole("textbox", { name: "描述" }).fill("窗外一只喜鹊");
        await tab(page, "设置").click();
        const question = page.getByRole("dialog");
        await expect(question).toContainText("还有未保存的修改，是否保存？");
        await question.getByRole("button", { name: "不保存" }).click();
        await expect(heading(page, "设置")).toBeVisible();
        await page.goBack();
        expect(await hash(page)).toBe("#/new");
        await page.goBack();
        await expect(heading(page, "观象")).toBeVisible();
        expect(await hash(page)).toBe("#/");
      });
    });

    test("every control takes a fingertip: 44 × 44 px of its own or of hit area around it, at the normal and the largest text", async ({ page }) => {
      await page.goto("/#/");
      const findings: { [page: string]: string[] } = {};
      for (const [size, entry] of ["normal", "xxlarge"].flatMap((size) => measuredPages.map((entry) => [size, entry] as const))) {
        await page.evaluate((chosen) => localStorage.setItem("lanxi.settings", JSON.stringify({ theme: "shouhui", size: chosen })), size);
        await page.goto(`/${entry.address}`);
        // A move within the page keeps its stylesheet state: a new load reads the text size.
        await page.reload();
        await expect(page.locator("html")).toHaveAttribute("data-size", size);
        await expect(page.locator(".tab-bar")).toBeVisible();
        await entry.open?.(page);
        // The page has drawn what it loads (rows, cells, figures) once its text stops changing.
        await page.waitForTimeout(300);
        const cramped = await crampedControls(page);
        if (cramped.length > 0) findings[`${entry.name} (${size})`] = cramped;
      }
      expect(findings).toEqual({});
    });

    test("a pull at the top never reloads the page: the root contains its overscroll", async ({ page }) => {
      await page.goto("/#/");
      await expect(heading(page, "观象")).toBeVisible();
      const behaviour = await page.evaluate(() => [document.documentElement, document.body].map((element) => getComputedStyle(element).overscrollBehaviorY));
      expect(behaviour).toEqual(["contain", "contain"]);
    });
  });
}
