import type { Page } from "@playwright/test";
import type { Record } from "../../interface/data/record";
import { storedRecord } from "../fixtures/records";
import { expectAccessible } from "./accessibility";
import { skipBuiltinSeeding } from "./builtinSeeding";
import { expect, test } from "./harness";

// Fixtures rather than the built-in notebook: its lowest sourced number is 01,
// the start state itself, so a first selection on it could never be told apart.

/** Starts the interface on 术普 over a browser database holding exactly these records. */
async function openNumbers(page: Page, harnessUrl: string, records: readonly Record[]): Promise<void> {
  await skipBuiltinSeeding(page);
  await page.goto(harnessUrl);
  await page.evaluate((rows) => new window.harness.BrowserDatabaseStore().putMany(rows), records);
  await page.goto(`${harnessUrl}?mode=app#/numbers`);
  await expect(grid(page)).not.toHaveAttribute("aria-busy");
}

const grid = (page: Page) => page.getByRole("group", { name: "号码列表" });
const cells = (page: Page) => grid(page).getByRole("button");
const cell = (page: Page, number: number) => cells(page).nth(number - 1);
const activeCell = (page: Page) => grid(page).locator('[aria-pressed="true"]');
const kindChip = (page: Page, label: string) => page.getByRole("radiogroup", { name: "术的类型" }).getByRole("radio", { name: new RegExp(label) });
const partTab = (page: Page, label: string) => page.getByRole("radiogroup", { name: "平码或特码" }).getByRole("radio", { name: label });
const detailTitle = (page: Page) => page.locator("#numbers-detail-title");
const sources = (page: Page) => page.locator(".numbers-source");
/** The count of each cell, "—" for none, in grid order. */
const cellCounts = (page: Page) => page.locator(".numbers-cell-count").allTextContents();
/** Where the detail section's top sits in the view, once the scrolling has settled. */
const detailTop = (page: Page) => page.locator(".numbers-detail").evaluate((detail) => Math.round(detail.getBoundingClientRect().top));

test.describe("术普 on fixtures", () => {
  test("the first visit selects the index's first entry, and a new visit selects it again", async ({ page, harnessUrl }) => {
    await openNumbers(page, harnessUrl, [
      storedRecord({ id: "rec.hk-1", source: "香港平码 01", shu: 1 }),
      storedRecord({ id: "rec.dlt-1", source: "体术平码 01", shu: 1 }),
      storedRecord({ id: "rec.aomen-special-1", source: "澳门特码 01", shu: 1 }),
      storedRecord({ id: "rec.aomen-5", content: "五号来源", source: "澳术平码 05", shu: 5 }),
      storedRecord({ id: "rec.aomen-3", content: "三号来源", source: "澳术平码 03", shu: 3 }),
    ]);
    await expect(kindChip(page, "澳术")).toHaveAttribute("aria-checked", "true");
    await expect(partTab(page, "平码")).toHaveAttribute("aria-checked", "true");
    await expect(activeCell(page)).toHaveText("031 源");
    await expect(detailTitle(page)).toHaveText("澳术平码03");
    await expect(sources(page)).toHaveText([/三号来源/]);

    await cell(page, 5).click();
    await expect(activeCell(page)).toHaveText("051 源");
    await page.getByRole("navigation", { name: "主导航" }).getByRole("button", { name: "观象" }).click();
    await page.getByRole("navigation", { name: "主导航" }).getByRole("button", { name: "术普" }).click();
    await expect(activeCell(page)).toHaveText("031 源");
    await expect(sources(page)).toHaveText([/三号来源/]);
  });

  test("a single-number mention counts under its own part, and 查看记录 opens the record", async ({ page, harnessUrl }) => {
    await openNumbers(page, harnessUrl, [
      storedRecord({ id: "rec.seven", content: "门口七只麻雀", source: "澳门特码 07", shu: 7, occurred_at: "2026-03-05T12:00:00.000Z" }),
    ]);
    await expect(kindChip(page, "澳术")).toHaveText("澳术1");
    await expect(partTab(page, "特码")).toHaveAttribute("aria-checked", "true");
    await expect(activeCell(page)).toHaveText("071 源");
    await expect(sources(page)).toHaveText(["特码3月5日门口七只麻雀查看记录"]);

    await partTab(page, "平码").click();
    await expect(activeCell(page)).toHaveText("01—");
    expect((await cellCounts(page))[6]).toBe("—");
    await cell(page, 7).click();
    await expect(page.getByText("暂无来源记录")).toBeVisible();
    await expect(page.getByText("这个号码还没有在观象数据中出现。")).toBeVisible();

    await partTab(page, "特码").click();
    await cell(page, 7).click();
    await page.getByRole("button", { name: "查看记录" }).click();
    await expect.poll(() => page.evaluate(() => window.location.hash)).toBe("#/r/rec.seven");
  });

  test("a 体术 draw counts its record for the kind, and stands only under the record's own number", async ({ page, harnessUrl }) => {
    await openNumbers(page, harnessUrl, [
      storedRecord({ id: "rec.eleven", content: "十一号", source: "大乐透 03.11.19.25.31.05.09", shu: 11 }),
      storedRecord({ id: "rec.outside", content: "不在开奖里", source: "大乐透 03.11.19.25.31.05.09", shu: 12 }),
    ]);
    await expect(kindChip(page, "体术")).toHaveText("体术2");
    await expect(kindChip(page, "体术")).toHaveAttribute("aria-checked", "true");
    await expect(activeCell(page)).toHaveText("111 源");
    const flat = await cellCounts(page);
    expect(flat).toHaveLength(35);
    expect(flat.filter((count) => count !== "—")).toEqual(["1 源"]);
    await expect(sources(page)).toHaveText([/^平码未记日期十一号/]);

    await partTab(page, "特码").click();
    await expect(cells(page)).toHaveCount(12);
    expect((await cellCounts(page)).every((count) => count === "—")).toBe(true);
  });

  test("pressing a cell, the selected one too, scrolls the detail to the top of the view", async ({ page, harnessUrl }) => {
    await page.setViewportSize({ width: 390, height: 844 });
    const many = (number: number) =>
      Array.from({ length: 8 }, (_, place) => storedRecord({ id: `rec.${number}-${place}`, source: `澳门平码 0${number}`, shu: number }));
    await openNumbers(page, harnessUrl, [...many(2), ...many(5)]);
    expect(await detailTop(page)).toBeGreaterThan(844);
    await cell(page, 2).click();
    await expect.poll(() => detailTop(page)).toBe(12);
    await page.evaluate(() => window.scrollTo(0, 0));
    await cell(page, 5).click();
    await expect(activeCell(page)).toHaveText("058 源");
    await expect.poll(() => detailTop(page)).toBe(12);
  });

  test("switching from 澳术 特码 49 to 福术 特码 selects 01 in a grid of 16", async ({ page, harnessUrl }) => {
    await openNumbers(page, harnessUrl, [storedRecord({ source: "澳门特码 49", shu: 49 })]);
    await expect(activeCell(page)).toHaveText("491 源");
    await kindChip(page, "福术").click();
    await expect(cells(page)).toHaveCount(16);
    await expect(activeCell(page)).toHaveText("01—");
    await expect(detailTitle(page)).toHaveText("福术特码01");
  });

  test("with no records: 澳术 平码 01, every cell —, every kind 0 and the empty texts", async ({ page, harnessUrl }) => {
    await openNumbers(page, harnessUrl, []);
    await expect(page.getByRole("radiogroup", { name: "术的类型" }).getByRole("radio")).toHaveText(["澳术0", "香术0", "福术0", "体术0"]);
    await expect(activeCell(page)).toHaveText("01—");
    await expect(detailTitle(page)).toHaveText("澳术平码01");
    const counts = await cellCounts(page);
    expect(counts).toHaveLength(49);
    expect(counts.every((count) => count === "—")).toBe(true);
    await expect(page.getByText("暂无来源记录")).toBeVisible();
    await expect(page.getByText("这个号码还没有在观象数据中出现。")).toBeVisible();
  });

  for (const theme of ["shouhui", "pu"]) {
    test(`in ${theme}, a 福术 grid of empty and sourced cells passes the accessibility check`, async ({ page, harnessUrl }) => {
      await page.addInitScript((chosen) => localStorage.setItem("lanxi.settings", JSON.stringify({ theme: chosen, size: "normal" })), theme);
      await openNumbers(page, harnessUrl, [storedRecord({ source: "福彩平码 05", shu: 5 }), storedRecord({ source: "福彩 3.12.15.20.26.31.16", shu: 3 })]);
      await expect(activeCell(page)).toHaveText("031 源");
      await cell(page, 4).click();
      await expect(page.getByText("暂无来源记录")).toBeVisible();
      await expectAccessible(page);
    });
  }

  test("新增术普记录 opens the compose page with the selected kind, part and number", async ({ page, harnessUrl }) => {
    await openNumbers(page, harnessUrl, [storedRecord({ source: "香港特码 07", shu: 7 })]);
    await expect(activeCell(page)).toHaveText("071 源");
    await page.getByRole("button", { name: "新增术普记录" }).click();
    await expect.poll(() => page.evaluate(() => window.location.hash)).toBe("#/new?type=hk&role=special&number=7");
    await expect(page.getByRole("radiogroup", { name: "号码分类" }).getByRole("radio", { name: "香术" })).toHaveAttribute("aria-checked", "true");
    await expect(page.getByRole("radiogroup", { name: "平码或特码" }).getByRole("radio", { name: "特码" })).toHaveAttribute("aria-checked", "true");
    await expect(page.getByRole("textbox", { name: "号码" })).toHaveValue(/^0?7$/);
  });

  test("the tabs and cells work from the keyboard alone", async ({ page, harnessUrl }) => {
    await openNumbers(page, harnessUrl, [
      storedRecord({ id: "rec.three", content: "三号", source: "香港平码 03", shu: 3 }),
      storedRecord({ id: "rec.eleven", content: "十一号", source: "香港平码 11", shu: 11 }),
    ]);
    await expect(activeCell(page)).toHaveText("031 源");
    await kindChip(page, "香术").focus();
    await page.keyboard.press("ArrowRight");
    await expect(kindChip(page, "福术")).toHaveAttribute("aria-checked", "true");
    await page.keyboard.press("ArrowLeft");
    await expect(kindChip(page, "香术")).toHaveAttribute("aria-checked", "true");
    await expect(activeCell(page)).toHaveText("01—");

    // From the kind tabs, Tab reaches the part tabs and then the grid's one tab stop, the selected cell.
    await page.keyboard.press("Tab");
    await expect(partTab(page, "平码")).toBeFocused();
    await page.keyboard.press("Tab");
    await expect(cell(page, 1)).toBeFocused();
    await page.keyboard.press("ArrowRight");
    await page.keyboard.press("ArrowRight");
    await expect(cell(page, 3)).toBeFocused();
    await page.keyboard.press("Enter");
    await expect(activeCell(page)).toHaveText("031 源");
    await page.keyboard.press("ArrowDown");
    await page.keyboard.press("ArrowRight");
    await expect(cell(page, 11)).toBeFocused();
    await page.keyboard.press("Space");
    await expect(sources(page)).toHaveText([/十一号/]);
    await page.keyboard.press("Tab");
    await expect(page.getByRole("button", { name: "查看记录" })).toBeFocused();
    await page.keyboard.press("Enter");
    await expect.poll(() => page.evaluate(() => window.location.hash)).toBe("#/r/rec.eleven");
  });
});
