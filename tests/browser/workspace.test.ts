import { expect, test, type Page } from "@playwright/test";
import type { Record } from "../../interface/data/record";
import { storedRecord } from "../fixtures/records";
import { expectAccessible } from "./accessibility";
import { skipBuiltinSeeding } from "./builtinSeeding";
import { putRecordsInPage, readRecordsInPage } from "./pageDatabase";

const day = (date: number) => `2026-03-${String(date).padStart(2, "0")}T12:00:00.000Z`;

// 120 plain records of the numbers 40–49, and three that the search, the draw tags and the number links tell apart.
const notebook: Record[] = [
  storedRecord({ id: "rec.five", shu: 5, content: "门前飞来一只鸟", source: "香港特码 05", occurred_at: day(20) }),
  storedRecord({ id: "rec.seq", shu: 8, content: "屋顶落下一只鸟", source: "大乐透 03.11.19.25.31.05.08", derivation: "五加三", occurred_at: day(19) }),
  storedRecord({ id: "rec.three", shu: 3, content: "三只鸽子", derivation: "一加二", occurred_at: day(18) }),
  ...Array.from({ length: 120 }, (_, index) =>
    storedRecord({ id: `rec.p${String(index).padStart(3, "0")}`, shu: 40 + (index % 10), content: `路边第 ${index} 群麻雀`, occurred_at: day(1) }),
  ),
];

const nav = (page: Page) => page.getByRole("navigation", { name: "PC 导航" });
const table = (page: Page) => page.locator(".pc-records");
const bodyRows = (page: Page) => table(page).locator("tbody tr");
const drawer = (page: Page) => page.getByRole("dialog", { name: "记录详情" });
const question = (page: Page) => page.locator(".dialog");
const count = (page: Page) => page.locator(".page-header-count");
const backToTop = (page: Page) => page.getByRole("button", { name: "返回顶部" });
/** Scrolls the record table by two windows, past which the back-to-top control shows. */
const scrollTable = (page: Page) => page.locator(".pc-table").evaluate((area) => area.scrollTo(0, innerHeight * 2));

/** Opens the workspace on a notebook of exactly these records (no built-in data). */
async function openWorkspace(page: Page, records: readonly Record[] = notebook) {
  await skipBuiltinSeeding(page);
  await page.goto("/#/pc");
  await expect(page.locator(".page-header-description")).toHaveText("还没有记录");
  await page.evaluate(putRecordsInPage, records);
  await page.reload();
  await expect(count(page)).toHaveText(`${records.length}条`);
}

async function search(page: Page, query: string, role?: string) {
  await page.getByRole("button", { name: "打开号码搜索" }).click();
  const sheet = page.getByRole("dialog", { name: "按号码查找" });
  if (role) await sheet.getByRole("radio", { name: role }).click();
  await sheet.getByRole("searchbox").fill(query);
  await sheet.getByRole("button", { name: query.trim() ? "查看结果" : "完成" }).click();
}

test.describe("the desktop workspace as the preview at #/pc", () => {
  test.beforeEach(async ({ page }) => openWorkspace(page));

  test("shows the frame, the data section's header and chips, and pages of 50 rows", async ({ page }) => {
    await expect(page.locator(".pc-title-bar")).toHaveText("澄川札记 · PC 预览Web 预览");
    await expect(nav(page).getByRole("button")).toHaveText(["观象", "术普", "推算", "经藏", "设置"]);
    await expect(nav(page).locator("[aria-current=page]")).toHaveText("观象");
    await expect(page.locator(".pc-side-note")).toHaveText("桌面版与手机版各自独立。数据只保存在当前设备。");
    await expect(page.locator(".page-header-description")).toHaveText("覆盖 13 个数 · 最近 3月20日");
    const chips = page.getByRole("radiogroup", { name: "按号码分类筛选" }).getByRole("radio");
    await expect(chips).toHaveText(["全部123", "澳术0", "香术1", "福术0", "体术1"]);
    // Every kind has its colour dot; "全部" has none here.
    await expect(chips.first().locator(".kind-chip-dot")).toHaveCount(0);
    await expect(chips.nth(1).locator(".kind-chip-dot")).toHaveCount(1);

    await expect(table(page).locator("th")).toHaveText(["", "术", "标签", "内容", "日期", "操作"]);
    await expect(bodyRows(page)).toHaveCount(50);
    await expect(bodyRows(page).first().locator("td")).toHaveText(["", "05", "香术特码", "门前飞来一只鸟", "3月20日", "编辑删除"]);
    await expect(bodyRows(page).nth(1).locator(".pc-cell-tags")).toHaveText("体术排序第 7 位");
    await expect(bodyRows(page).nth(2).locator(".pc-cell-tags")).toHaveText("—");
    const pager = page.locator(".pc-pager");
    await expect(pager).toContainText("第 1 / 3 页");
    await expect(pager.getByRole("button", { name: "上一页" })).toBeDisabled();
    await pager.getByRole("button", { name: "下一页" }).click();
    await pager.getByRole("button", { name: "下一页" }).click();
    await expect(pager).toContainText("第 3 / 3 页");
    await expect(bodyRows(page)).toHaveCount(23);
    await expect(pager.getByRole("button", { name: "下一页" })).toBeDisabled();

    // The kind filter goes back to the first page.
    await page.getByRole("radio", { name: /^体术/ }).click();
    await expect(pager).toContainText("第 1 / 1 页");
    await expect(bodyRows(page)).toHaveCount(1);
    await page.getByRole("radio", { name: /^福术/ }).click();
    await expect(page.locator(".pc-table")).toHaveText("没有记录");
    await expect(page.locator(".page-header-description")).toHaveText("这个分类还没有记录");
  });

  test("its first render already holds the table's first page, never 载入中", async ({ page }) => {
    // What the table holds when it first appears, seen before any frame of it is painted.
    await page.addInitScript(() => {
      new MutationObserver((_, observer) => {
        const table = document.querySelector(".pc-table");
        if (!table) return;
        observer.disconnect();
        sessionStorage.setItem("first-table", `${table.getAttribute("aria-busy") ?? "ready"} ${table.querySelectorAll("tbody tr").length}`);
      }).observe(document, { childList: true, subtree: true });
    });
    await page.reload();
    await expect(bodyRows(page)).toHaveCount(50);
    expect(await page.evaluate(() => sessionStorage.getItem("first-table"))).toBe("ready 50");
    await expect(bodyRows(page).first().locator(".pc-cell-content")).toHaveText("门前飞来一只鸟");
  });

  test("its first render shows the rows, count, description and pager that reading every record gives; the kind counts follow", async ({ page }) => {
    // The stored order (by id) is not the list order, and the 120 plain records share one day, so ties go by id.
    await page.addInitScript(() => {
      new MutationObserver((_, observer) => {
        const table = document.querySelector(".pc-table:not([aria-busy]) .pc-records");
        if (!table) return;
        observer.disconnect();
        const texts = (selector: string) => [...document.querySelectorAll(selector)].map((element) => element.textContent);
        const shown = { rows: texts(".pc-records tbody tr"), header: texts(".page-header-count, .page-header-description, .pc-pager-text") };
        sessionStorage.setItem("first-render", JSON.stringify({ ...shown, chips: texts(".kind-chip-count") }));
      }).observe(document, { childList: true, subtree: true });
    });
    await page.reload();
    const chipCounts = page.locator(".kind-chip-count");
    await expect(chipCounts).toHaveText(["123", "0", "1", "0", "1"]);
    const first = JSON.parse((await page.evaluate(() => sessionStorage.getItem("first-render"))) ?? "{}");
    expect(first.chips).toEqual(["123", "—", "—", "—", "—"]);
    expect(first.header).toEqual(["123条", "覆盖 13 个数 · 最近 3月20日", "第 1 / 3 页"]);
    expect(first.rows).toEqual(await bodyRows(page).allTextContents());
    expect(first.rows.slice(0, 4).map((row: string) => row.slice(0, 2))).toEqual(["05", "08", "03", "40"]);
  });

  test("selects per page with the header checkbox, keeps other pages' selections, and deletes the selected as tombstones", async ({ page }) => {
    const header = page.getByRole("checkbox", { name: "选中本页" });
    const pager = page.locator(".pc-pager");
    await page.getByRole("checkbox", { name: "选择 5" }).check();
    await expect(page.locator(".pc-batch")).toContainText("已选 1 条");
    await expect(header).not.toBeChecked();
    await header.check();
    await expect(page.locator(".pc-batch-count")).toHaveText("已选 50 条");
    await expect(bodyRows(page).first()).toHaveClass(/is-selected/);

    await pager.getByRole("button", { name: "下一页" }).click();
    await expect(header).not.toBeChecked();
    await bodyRows(page).first().getByRole("checkbox").check();
    await pager.getByRole("button", { name: "上一页" }).click();
    await expect(header).toBeChecked();
    await header.uncheck();
    await expect(page.locator(".pc-batch-count")).toHaveText("已选 1 条");

    await page.getByRole("checkbox", { name: "选择 5" }).check();
    await page.getByRole("checkbox", { name: "选择 8" }).check();
    await expect(page.locator(".pc-batch-count")).toHaveText("已选 3 条");
    await page.locator(".pc-batch").getByRole("button", { name: "删除" }).click();
    await expect(question(page).locator(".dialog-message")).toHaveText("删除选中的 3 条？只产生墓碑，旧备份不会把它们复活。");
    await question(page).getByRole("button", { name: "删除" }).click();
    await expect(page.locator(".pc-batch-message")).toHaveText("已删除 3 条（墓碑）");
    await expect(count(page)).toHaveText("120条");
    await expect(page.locator(".pc-batch-count")).toHaveCount(0);
    const stored = await page.evaluate(readRecordsInPage);
    expect(stored.filter((record) => record.deleted_at).map((record) => record.id)).toEqual(["rec.five", "rec.p047", "rec.seq"]);
    expect(stored).toHaveLength(123);
  });

  test("a single delete asks its own question and reports one tombstone", async ({ page }) => {
    await bodyRows(page).nth(2).getByRole("button", { name: "删除" }).click();
    await expect(question(page).locator(".dialog-message")).toHaveText("删除这条记录？只产生墓碑，旧备份不会把它复活。");
    await question(page).getByRole("button", { name: "取消" }).click();
    await expect(count(page)).toHaveText("123条");
    await bodyRows(page).nth(2).getByRole("button", { name: "删除" }).click();
    await question(page).getByRole("button", { name: "删除" }).click();
    await expect(page.locator(".pc-batch-message")).toHaveText("已删除 1 条（墓碑）");
    await expect(count(page)).toHaveText("122条");
  });

  test("the search sheet: the role filter narrows only search hits, matches are highlighted, 清空 empties the query", async ({ page }) => {
    await search(page, "", "特码");
    await expect(count(page)).toHaveText("123条");
    await search(page, "鸟");
    await expect(count(page)).toHaveText("2条");
    await expect(page.getByRole("button", { name: "打开号码搜索" })).toContainText("鸟全部 · 特码");
    await expect(bodyRows(page).locator(".pc-cell-content mark")).toHaveText(["鸟", "鸟"]);
    await search(page, "05");
    await expect(bodyRows(page)).toHaveCount(1);
    await expect(bodyRows(page).locator(".pc-cell-number mark")).toHaveText("05");
    await page.getByRole("button", { name: "清空" }).click();
    await expect(count(page)).toHaveText("123条");
    await expect(page.getByRole("button", { name: "打开号码搜索" })).toContainText("点此按号码类型、平特搜索");
  });

  test("behind the open search sheet the table follows the query once typing pauses", async ({ page }) => {
    await page.getByRole("button", { name: "打开号码搜索" }).click();
    const sheet = page.getByRole("dialog", { name: "按号码查找" });
    await sheet.getByRole("searchbox").pressSequentially("鸟");
    await expect(sheet.getByRole("status")).toHaveText("找到 2 条");
    await expect(bodyRows(page).locator(".pc-cell-content mark")).toHaveText(["鸟", "鸟"]);
    await sheet.getByRole("searchbox").press("Backspace");
    await expect(sheet.getByRole("status")).toHaveText("输入后立即筛选");
    await expect(bodyRows(page)).toHaveCount(50);
    await expect(bodyRows(page).locator("mark")).toHaveCount(0);
  });

  test("the drawer: full draw tags, number links to the first record of a number, the fold closing on another record, Escape", async ({ page }) => {
    await page.getByRole("button", { name: "屋顶落下一只鸟" }).click();
    await expect(drawer(page).locator(".pc-drawer-number")).toHaveText("08");
    await expect(drawer(page).locator(".pc-drawer-time")).toHaveText("术（数） · 2026-03-19 · 记到日");
    await expect(drawer(page).locator(".pc-draw-full")).toHaveText("体术0311192531---0508排序第 7 位");
    await expect(drawer(page).getByRole("button", { name: "查看 03 号记录" })).toBeVisible();
    await expect(drawer(page).getByRole("button", { name: "查看 08 号记录" })).toHaveCount(0);
    await drawer(page).getByRole("button", { name: "推算过程" }).click();
    await expect(drawer(page).getByText("五加三")).toBeVisible();
    await expect(drawer(page).locator(".pc-drawer-stamp")).toHaveText(/^录入于 \d{4}-\d\d-\d\d \d\d:\d\d$/);
    await expectAccessible(page);

    // 11 is held by no other record: nothing happens.
    await drawer(page).getByRole("button", { name: "查看 11 号记录" }).click();
    await expect(drawer(page).locator(".pc-drawer-number")).toHaveText("08");
    // 03 is held by a record with no draw at all: the link still finds it.
    await drawer(page).getByRole("button", { name: "查看 03 号记录" }).click();
    await expect(drawer(page).locator(".pc-drawer-number")).toHaveText("03");
    await expect(drawer(page).getByRole("button", { name: "推算过程" })).toHaveAttribute("aria-expanded", "false");
    await expect(drawer(page).locator(".pc-drawer-block")).toHaveText("中奖号码—");

    await page.keyboard.press("Escape");
    await expect(drawer(page)).toHaveCount(0);
  });

  test("the table, the pager and the drawer work from the keyboard", async ({ page }) => {
    await page.getByRole("checkbox", { name: "选中本页" }).focus();
    await page.keyboard.press("Space");
    await expect(page.locator(".pc-batch-count")).toHaveText("已选 50 条");
    await page.getByRole("button", { name: "下一页" }).focus();
    await page.keyboard.press("Enter");
    await expect(page.locator(".pc-pager")).toContainText("第 2 / 3 页");
    await bodyRows(page).first().locator(".pc-content-button").focus();
    await page.keyboard.press("Enter");
    await expect(drawer(page)).toBeVisible();
    await expect(drawer(page)).toBeFocused();
    await page.keyboard.press("Escape");
    await expect(drawer(page)).toHaveCount(0);
    await expect(bodyRows(page).first().locator(".pc-content-button")).toBeFocused();
  });

  test("the compose overlay: Escape asks before discarding, a save opens the drawer on the new record, 编辑 opens 编辑记录", async ({ page }) => {
    await expect(backToTop(page)).toHaveCount(0);
    await scrollTable(page);
    await expect(backToTop(page)).toBeVisible();
    await page.getByRole("button", { name: "新增记录" }).click();
    const overlay = page.getByRole("dialog", { name: "新增记录" });
    await expect(overlay.getByRole("textbox", { name: "描述" })).toBeFocused();
    await expect(backToTop(page)).toHaveCount(0);
    await expectAccessible(page);
    await overlay.getByRole("textbox", { name: "描述" }).fill("院里来了一只喜鹊");
    await page.keyboard.press("Escape");
    await expect(question(page).locator(".dialog-message")).toHaveText("放弃未保存的修改？");
    await question(page).getByRole("button", { name: "继续编辑" }).click();
    await expect(overlay.getByRole("textbox", { name: "描述" })).toHaveValue("院里来了一只喜鹊");

    await overlay.getByRole("radio", { name: "香术" }).click();
    await overlay.getByRole("radio", { name: "特码" }).click();
    await overlay.getByRole("textbox", { name: "号码" }).fill("7");
    await overlay.getByRole("button", { name: "保存" }).click();
    await expect(overlay).toHaveCount(0);
    await expect(drawer(page).locator(".pc-drawer-number")).toHaveText("07");
    await expect(drawer(page).locator(".pc-draw-full")).toHaveText("香术07特码");
    await expect(count(page)).toHaveText("124条");

    await drawer(page).getByRole("button", { name: "编辑" }).click();
    await expect(drawer(page)).toHaveCount(0);
    const editing = page.getByRole("dialog", { name: "编辑记录" });
    await expect(editing.getByRole("textbox", { name: "描述" })).toHaveValue("院里来了一只喜鹊");
    await editing.getByRole("button", { name: "关闭" }).click();
    await expect(editing).toHaveCount(0);
    await scrollTable(page);
    await expect(backToTop(page)).toBeVisible();
  });

  test("switching section with unsaved compose text asks first; a save that fails keeps the overlay, so do Escape and the backdrop, 不保存 switches", async ({
    page,
  }) => {
    await page.getByRole("button", { name: "新增记录" }).click();
    const overlay = page.getByRole("dialog", { name: "新增记录" });
    await overlay.getByRole("textbox", { name: "描述" }).fill("没写号码");
    await nav(page).getByRole("button", { name: "推算" }).click();
    await expect(question(page).locator(".dialog-message")).toHaveText("还有未保存的修改，是否保存？");
    await question(page).getByRole("button", { name: "保存并离开" }).click();
    await expect(overlay.getByRole("alert")).toHaveText("号码范围是 01–49");
    await expect(overlay.getByRole("textbox", { name: "描述" })).toHaveValue("没写号码");
    await expect(nav(page).locator("[aria-current=page]")).toHaveText("观象");

    for (const dismiss of [() => page.keyboard.press("Escape"), () => page.mouse.click(4, 4)]) {
      await nav(page).getByRole("button", { name: "推算" }).click();
      await expect(question(page).locator(".dialog-message")).toHaveText("还有未保存的修改，是否保存？");
      await dismiss();
      await expect(question(page)).toHaveCount(0);
      await expect(overlay.getByRole("textbox", { name: "描述" })).toHaveValue("没写号码");
      await expect(nav(page).locator("[aria-current=page]")).toHaveText("观象");
    }

    await nav(page).getByRole("button", { name: "推算" }).click();
    await question(page).getByRole("button", { name: "不保存" }).click();
    await expect(overlay).toHaveCount(0);
    await expect(nav(page).locator("[aria-current=page]")).toHaveText("推算");
    await expect(page.getByRole("heading", { level: 1, name: "推算" })).toBeVisible();
    expect((await page.evaluate(readRecordsInPage)).length).toBe(123);
  });

  test("export downloads the notebook and reports the file", async ({ page }) => {
    const download = page.waitForEvent("download");
    await page.getByRole("button", { name: "导出 JSON" }).click();
    const file = await download;
    expect(file.suggestedFilename()).toMatch(/^lanxi-\d{8}-\d{4}\.json$/);
    await expect(page.locator(".pc-batch-message")).toHaveText(`已导出 ${file.suggestedFilename()}`);
  });

  test("术普 opens a source record in the drawer and starts a new one with its preset in the compose overlay", async ({ page }) => {
    await nav(page).getByRole("button", { name: "术普" }).click();
    await page.getByRole("radiogroup", { name: "术的类型" }).getByRole("radio", { name: /香术/ }).click();
    await page.getByRole("radiogroup", { name: "平码或特码" }).getByRole("radio", { name: "特码" }).click();
    await page.getByRole("group", { name: "号码列表" }).getByRole("button").nth(4).click();
    await page.getByRole("button", { name: "查看记录" }).click();
    await expect(drawer(page).locator(".pc-drawer-number")).toHaveText("05");
    expect(new URL(page.url()).hash).toBe("#/pc");
    await page.keyboard.press("Escape");

    await page.getByRole("button", { name: "新增术普记录" }).click();
    const overlay = page.getByRole("dialog", { name: "新增记录" });
    await expect(overlay.getByRole("radiogroup", { name: "号码分类" }).getByRole("radio", { name: "香术" })).toHaveAttribute("aria-checked", "true");
    await expect(overlay.getByRole("radiogroup", { name: "平码或特码" }).getByRole("radio", { name: "特码" })).toHaveAttribute("aria-checked", "true");
    await expect(overlay.getByRole("textbox", { name: "号码" })).toHaveValue(/^0?5$/);
  });

  test("the levels that 推算 opened leave the history when the section changes", async ({ page }) => {
    const levelsInHistory = () => page.evaluate(() => (history.state as { lanxiPredictionLevels?: unknown[] } | null)?.lanxiPredictionLevels?.length ?? 0);
    await nav(page).getByRole("button", { name: "推算" }).click();
    await page.getByRole("button", { name: "新增推算" }).click();
    await expect.poll(levelsInHistory).toBe(1);
    await nav(page).getByRole("button", { name: "经藏" }).click();
    await expect(page.getByRole("heading", { level: 1, name: "经藏" })).toBeVisible();
    await expect.poll(levelsInHistory).toBe(0);
    await expect(nav(page).locator("[aria-current=page]")).toHaveText("经藏");
    expect(new URL(page.url()).hash).toBe("#/pc");
  });

  test("设置 opens the import overlay; a finished import shows the data section with the new records", async ({ page }) => {
    await nav(page).getByRole("button", { name: "设置" }).click();
    await page.getByRole("button", { name: "选择文件" }).click();
    const overlay = page.getByRole("dialog", { name: "导入记录" });
    await expect(overlay).toBeVisible();
    await expect(backToTop(page)).toHaveCount(0);
    await expectAccessible(page);
    const file = { format: "lanxi-kb", version: 1, records: [{ id: "rec.imported", content: "导进来的一条", shu: 9, date: "2026-03-21" }] };
    const chooser = page.waitForEvent("filechooser");
    await overlay.getByRole("button", { name: "选择 JSON 文件" }).click();
    await (await chooser).setFiles({ name: "一条.json", mimeType: "application/json", buffer: Buffer.from(JSON.stringify(file)) });
    await overlay.getByRole("button", { name: /^导入 1 条记录/ }).click();
    await overlay.getByRole("button", { name: "看记录" }).click();
    await expect(overlay).toHaveCount(0);
    await expect(nav(page).locator("[aria-current=page]")).toHaveText("观象");
    await expect(count(page)).toHaveText("124条");
    await expect(bodyRows(page).first().locator(".pc-cell-content")).toHaveText("导进来的一条");
  });
});
