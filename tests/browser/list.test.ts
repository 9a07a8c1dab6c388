import { expect, test, type Page } from "@playwright/test";
import type { Record } from "../../interface/data/record";
import { storedRecord } from "../fixtures/records";
import { expectAccessible } from "./accessibility";
import { skipBuiltinSeeding } from "./builtinSeeding";
import { putRecordsInPage } from "./pageDatabase";

const day = (date: number) => `2026-03-${String(date).padStart(2, "0")}T12:00:00.000Z`;

// Seven records that the searches tell apart, and sixty of one number (30) for the visible cut.
const notebook: Record[] = [
  storedRecord({ id: "rec.five", shu: 5, content: "门前飞来一只鸟", source: "香港特码 05", occurred_at: day(20) }),
  storedRecord({ id: "rec.fifty", shu: 50, content: "五十只麻雀", occurred_at: day(19) }),
  storedRecord({ id: "rec.one", shu: 1, content: "一只猫", occurred_at: day(18) }),
  storedRecord({ id: "rec.ten", shu: 10, content: "十只鸽子", source: "澳门平码 10", occurred_at: day(17) }),
  storedRecord({ id: "rec.hundred", shu: 100, content: "百鸟", occurred_at: day(16) }),
  storedRecord({ id: "rec.text", shu: 7, content: "第1次看到飞走的鸟", occurred_at: day(15) }),
  storedRecord({ id: "rec.apart", shu: 8, content: "飞来又走了，一只鸟", source: "大乐透 03.11.19.25.31.05.08", occurred_at: day(14) }),
  ...Array.from({ length: 60 }, (_, index) =>
    storedRecord({ id: `rec.crowd${String(index).padStart(2, "0")}`, shu: 30, content: "路边一群麻雀", occurred_at: day(1) }),
  ),
];

const group = (page: Page, label: string) => page.getByRole("region", { name: label, exact: true });
const sheet = (page: Page) => page.getByRole("dialog", { name: "按号码查找" });
const queryField = (page: Page) => sheet(page).getByRole("searchbox");
const tier = (page: Page, label: string) => page.locator(".result-group", { has: page.getByText(label, { exact: true }) });

/** Opens the list on a notebook of exactly these records (no built-in data). */
async function openList(page: Page, records: readonly Record[] = notebook) {
  await skipBuiltinSeeding(page);
  await page.goto("/#/");
  await expect(page.locator(".page-header-description")).toHaveText("还没有记录");
  await page.evaluate(putRecordsInPage, records);
  await page.reload();
}

async function search(page: Page, query: string) {
  await page.getByRole("button", { name: "打开号码搜索" }).click();
  await queryField(page).fill(query);
}

test.describe("the list page 观象", () => {
  test.beforeEach(async ({ page }) => {
    await openList(page);
    await expect(page.locator(".list-row").first()).toBeVisible();
  });

  test("groups the records by number, shows 50 rows and loads more on scrolling near the end", async ({ page }) => {
    await expect(page.locator(".page-header-count")).toHaveText("67条");
    await expect(page.locator(".page-header-description")).toHaveText("覆盖 8 个数 · 最近 3月20日");
    const filters = page.getByRole("radiogroup", { name: "按号码分类筛选" });
    await expect(filters.getByRole("radio")).toHaveText(["全部67", "澳术1", "香术1", "福术0", "体术1"]);

    await expect(page.locator(".list-group-label")).toHaveText(["术 01", "术 05", "术 07", "术 08", "术 10", "术 30"]);
    await expect(group(page, "术 30").locator(".list-group-count")).toHaveText("45 条");
    const five = group(page, "术 05").locator(".list-row");
    await expect(five).toHaveClass(/is-hk/);
    await expect(five.getByRole("group", { name: "中奖号码 香术特码 05" })).toHaveText("香术特码");
    const sequence = group(page, "术 08").getByRole("group", { name: "中奖号码 03.11.19.25.31.05.08" });
    await expect(sequence.locator(".draw-line-tag")).toHaveText("第7位");
    await expect(sequence.locator(".draw-line-tag")).toHaveAttribute("title", "号码排序第 7 位");
    await expect(sequence.locator(".number-ball.is-marked")).toHaveText("08");
    await expect(sequence.locator(".draw-line-gap")).toHaveCount(1);
    await expect(five.locator(".list-row-meta")).toHaveText("3月20日");
    await expectAccessible(page);

    // Coming within 320 px of the viewport loads the next rows by itself.
    await expect(page.locator(".list-more-hint")).toHaveText("继续下滑会自动加载");
    await page.evaluate(() => window.scrollTo(0, document.body.scrollHeight));
    await expect(group(page, "术 30").locator(".list-group-count")).toHaveText("60 条");
    await expect(page.locator(".list-group-label")).toHaveText(["术 01", "术 05", "术 07", "术 08", "术 10", "术 30", "术 50", "术 100"]);
    await expect(page.locator(".list-more")).toHaveCount(0);
  });

  test("where visibility cannot be observed, the button alone loads more", async ({ page }) => {
    await page.addInitScript(() => Reflect.deleteProperty(window, "IntersectionObserver"));
    await page.reload();
    await page.evaluate(() => window.scrollTo(0, document.body.scrollHeight));
    await expect(page.locator(".list-row")).toHaveCount(50);
    await expect(page.locator(".list-more-hint")).toHaveCount(0);
    await page.getByRole("button", { name: "加载更多（已显示 50 / 67）" }).click();
    await expect(page.locator(".list-row")).toHaveCount(67);
    await expect(group(page, "术 30").locator(".list-group-count")).toHaveText("60 条");
  });

  test("a kind filter narrows the list; one that matches nothing says so without the empty notebook's state", async ({ page }) => {
    const filters = page.getByRole("radiogroup", { name: "按号码分类筛选" });
    await filters.getByRole("radio", { name: /体术/ }).click();
    await expect(page.locator(".list-row")).toHaveCount(1);
    await expect(page.locator(".page-header-count")).toHaveText("1条");
    await filters.getByRole("radio", { name: /福术/ }).click();
    await expect(page.locator(".page-header-description")).toHaveText("这个分类还没有记录");
    await expect(page.locator(".list-row")).toHaveCount(0);
    await expect(page.getByText("记第一条")).toHaveCount(0);
  });

  test("finds 05, 1 and 飞走 鸟 in their tiers with the matches marked; the role filter narrows only the hits", async ({ page }) => {
    await search(page, "05");
    await expect(sheet(page).getByRole("status")).toHaveText("找到 1 条");
    await expect(sheet(page).getByRole("button", { name: "查看结果" })).toBeVisible();
    await expect(page.locator(".page-header-count")).toHaveText("1条");
    await expect(tier(page, "术（数）正好是这个数").locator(".result-group-count")).toHaveText("1 条");
    await expect(page.locator(".result-number mark")).toHaveText(["05"]);
    await expect(page.locator(".result-badge")).toHaveText("术 = 05");

    await queryField(page).fill("1");
    await expect(page.locator(".result-group-head strong")).toHaveText(["术（数）正好是这个数", "正文里有这串字", "术（数）的某一位含这个数"]);
    await expect(page.locator(".result-group-count")).toHaveText(["1 条", "1 条", "2 条"]);
    await expect(tier(page, "正文里有这串字").locator(".result-text mark")).toHaveText(["1"]);
    await expect(tier(page, "术（数）的某一位含这个数").locator(".result-badge")).toHaveText(["数位含 1", "数位含 1"]);
    await expect(tier(page, "术（数）的某一位含这个数").locator(".result-number")).toHaveText(["10", "100"]);

    await queryField(page).fill("飞走 鸟");
    await expect(page.locator(".result-group-count")).toHaveText(["1 条", "1 条"]);
    await expect(tier(page, "正文里有这串字").locator(".result-text mark")).toHaveText(["飞走", "鸟"]);
    await expect(tier(page, "相关的（每个字都出现）").locator(".result-text mark")).toHaveText(["飞", "走", "鸟"]);
    await expect(page.locator(".result-row mark").first()).toHaveCSS("text-decoration-line", "underline");
    await expect(page.locator(".result-number mark").first()).toHaveCount(0);

    await sheet(page).getByRole("radio", { name: "特码" }).click();
    await queryField(page).fill("鸟");
    await expect(sheet(page).getByRole("status")).toHaveText("找到 2 条");
    await expectAccessible(page, "[role=dialog]");
    await sheet(page).getByRole("button", { name: "查看结果" }).click();
    await expect(sheet(page)).toBeHidden();
    await expect(page.getByRole("button", { name: "打开号码搜索" })).toContainText("鸟全部 · 特码");
    await expectAccessible(page);

    // A query of spaces is none: the grouped list is back, every record in it despite the role filter.
    await search(page, "   ");
    await expect(sheet(page).getByRole("status")).toHaveText("输入后立即筛选");
    await expect(sheet(page).getByRole("button", { name: "完成" })).toBeVisible();
    await expect(page.locator(".page-header-count")).toHaveText("67条");
    await sheet(page).getByRole("button", { name: "完成" }).click();
    await expect(page.locator(".list-row")).toHaveCount(50);

    await search(page, "没有这个词");
    await page.keyboard.press("Escape");
    await expect(page.getByText("没有相关记录")).toBeVisible();
    await expect(page.getByText("换一个关键字试试")).toBeVisible();
  });

  test("the sheet takes the focus, holds the page still, and closes on Escape or a press that starts on the backdrop", async ({ page }) => {
    await page.getByRole("button", { name: "打开号码搜索" }).click();
    await expect(queryField(page)).toBeFocused();
    await expect(queryField(page)).toHaveAttribute("placeholder", "如 05、飞走、05 鸟（空格叠加）");
    await expect(page.getByRole("button", { name: "打开号码搜索" })).toHaveAttribute("aria-expanded", "true");
    expect(await page.evaluate(() => getComputedStyle(document.body).overflow)).toBe("hidden");
    await page.keyboard.press("Escape");
    await expect(sheet(page)).toBeHidden();
    expect(await page.evaluate(() => getComputedStyle(document.body).overflow)).not.toBe("hidden");

    await page.getByRole("button", { name: "打开号码搜索" }).click();
    const box = await sheet(page).boundingBox();
    if (!box) throw new Error("the sheet has no box");
    // A drag that starts inside and ends on the backdrop keeps the sheet.
    await page.mouse.move(box.x + 40, box.y + 20);
    await page.mouse.down();
    await page.mouse.move(8, 8);
    await page.mouse.up();
    await expect(sheet(page)).toBeVisible();
    await page.mouse.click(8, 8);
    await expect(sheet(page)).toBeHidden();
  });

  test("a result opened and left again brings back the same query, rows and scroll position", async ({ page }) => {
    await search(page, "麻雀");
    await sheet(page).getByRole("button", { name: "查看结果" }).click();
    await expect(page.getByRole("button", { name: "加载更多（已显示 50 / 61）" })).toBeVisible();
    await page.evaluate(() => window.scrollTo(0, document.body.scrollHeight));
    await expect(page.locator(".result-row")).toHaveCount(61);
    const last = page.locator(".result-row").nth(58);
    await last.scrollIntoViewIfNeeded();
    const scrolled = await page.evaluate(() => window.scrollY);
    expect(scrolled).toBeGreaterThan(1000);
    await last.click();
    await expect(page).toHaveURL(/#\/r\/rec\.crowd/);
    await page.goBack();
    await expect(page.getByRole("button", { name: "打开号码搜索" })).toContainText("麻雀");
    await expect(page.locator(".result-row")).toHaveCount(61);
    await expect.poll(() => page.evaluate(() => window.scrollY)).toBe(scrolled);

    // Entering the list another way starts afresh.
    const tabs = page.getByRole("navigation", { name: "主导航" });
    await tabs.getByRole("button", { name: "术普" }).click();
    await tabs.getByRole("button", { name: "观象" }).click();
    await expect(page.getByRole("button", { name: "打开号码搜索" })).toContainText("点此按号码类型、平特搜索");
  });

  test("a result opened and left again before its page is drawn leaves nothing to bring back on a later visit", async ({ page }) => {
    await search(page, "麻雀");
    await sheet(page).getByRole("button", { name: "查看结果" }).click();
    await expect(page.locator(".result-row")).toHaveCount(50);
    // The click and the way back in one task: the page is told of both changes only once the address is back.
    await page
      .locator(".result-row")
      .first()
      .evaluate((row: HTMLElement) => {
        row.click();
        location.hash = "#/";
      });
    await expect(page).toHaveURL(/#\/$/);
    await expect(page.getByRole("button", { name: "打开号码搜索" })).toContainText("麻雀");
    const tabs = page.getByRole("navigation", { name: "主导航" });
    await tabs.getByRole("button", { name: "术普" }).click();
    await tabs.getByRole("button", { name: "观象" }).click();
    await expect(page.getByRole("button", { name: "打开号码搜索" })).toContainText("点此按号码类型、平特搜索");
  });

  test("a row's menu edits, or deletes after the question and stays with the filter kept", async ({ page }) => {
    const more = (label: string) => group(page, label).getByRole("button", { name: "更多操作" });
    await more("术 10").click();
    await expect(more("术 10")).toHaveAttribute("aria-expanded", "true");
    await expect(page.getByRole("menu")).toHaveCount(1);
    // The transparent backdrop takes a press anywhere else, another row's menu button too.
    await page.mouse.click(8, 300);
    await expect(page.getByRole("menu")).toHaveCount(0);

    await more("术 10").click();
    await page.getByRole("menuitem", { name: "编辑" }).click();
    await expect(page).toHaveURL(/#\/edit\/rec\.ten$/);
    // Back only once the edit page has its record, and on only once the list is there again.
    await expect(page.getByRole("textbox", { name: "描述" })).toHaveValue("十只鸽子");
    await page.goBack();
    await expect(more("术 10")).toHaveAttribute("aria-expanded", "false");

    await page.getByRole("radiogroup", { name: "按号码分类筛选" }).getByRole("radio", { name: /香术/ }).click();
    await more("术 05").click();
    await page.getByRole("menuitem", { name: "删除" }).click();
    const question = page.getByRole("dialog", { name: "请确认" });
    await expect(question).toHaveAccessibleDescription("删除后不可恢复，确定删除？");
    await question.getByRole("button", { name: "删除" }).click();
    await expect(page.locator(".page-header-description")).toHaveText("这个分类还没有记录");
    await expect(page.locator(".page-header-count")).toHaveText("0条");
    await expect(page.getByRole("radio", { name: /香术/ })).toHaveAttribute("aria-checked", "true");
    await expect(page.getByRole("radio", { name: /全部/ })).toHaveText("全部66");
  });
});

test("an empty notebook shows the first-record invitation", async ({ page }) => {
  await openList(page, []);
  await expect(page.getByText("看到什么，随手记一条")).toBeVisible();
  await page.getByRole("button", { name: "记第一条" }).click();
  await expect(page).toHaveURL(/#\/new$/);
});
