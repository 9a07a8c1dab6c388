import type { Page } from "@playwright/test";
import { skipBuiltinSeeding } from "./builtinSeeding";
import { expect, test } from "./harness";

const hash = (page: Page) => page.evaluate(() => window.location.hash);
const listHeading = (page: Page) => page.getByRole("heading", { level: 1, name: "推算" });
const rows = (page: Page) => page.locator(".prediction-row");
const sectionHead = (page: Page, number: string, part: "平码" | "特码") =>
  page
    .locator(".prediction-section-head")
    .filter({ hasText: part })
    .filter({ has: page.getByText(number, { exact: true }) });

/** Puts one record into the page's browser database "lanxi" (the interface has created it by then). */
function storeRecord(page: Page, record: { id: string; source: string; shu: number; content: string }): Promise<void> {
  return page.evaluate(
    (fields) =>
      new Promise<void>((resolve, reject) => {
        const request = indexedDB.open("lanxi");
        request.onerror = () => reject(request.error);
        request.onsuccess = () => {
          const database = request.result;
          const transaction = database.transaction("records", "readwrite");
          const stamp = "2026-01-01T00:00:00.000Z";
          transaction.objectStore("records").put({
            ...fields,
            occurred_at: "2026-01-02T12:00:00.000Z",
            occurred_precision: "day",
            derivation: null,
            tag_ids: [],
            symbol_ids: [],
            gua_ids: [],
            created_at: stamp,
            updated_at: stamp,
            deleted_at: null,
          });
          transaction.oncomplete = () => {
            database.close();
            resolve();
          };
          transaction.onerror = () => reject(transaction.error);
        };
      }),
    record,
  );
}

/** Enters a prediction through the form opened by "新增推算" and saves it. */
async function addPrediction(page: Page, kind: string, flat: string[], special: string[]): Promise<void> {
  await page.getByRole("button", { name: "新增推算" }).click();
  await page.getByRole("radio", { name: kind }).click();
  for (const [index, text] of flat.entries()) await page.getByLabel(`平码第 ${index + 1} 位`).fill(text);
  for (const [index, text] of special.entries()) await page.getByLabel(`特码第 ${index + 1} 位`).fill(text);
  await page.getByRole("button", { name: "确定" }).click();
  await expect(listHeading(page)).toBeVisible();
}

test.describe("推算 on an empty notebook", () => {
  test.beforeEach(async ({ page }) => {
    await skipBuiltinSeeding(page);
    await page.goto("/");
    await page.getByRole("navigation", { name: "主导航" }).getByRole("button", { name: "推算" }).click();
    await expect(page.getByText("还没有推算记录")).toBeVisible();
  });

  test("the form keeps two digits per box, follows the kind's counts, says what is wrong, and hides the back-to-top control", async ({ page }) => {
    // The page grown and scrolled by two windows, where the back-to-top control shows.
    const scrollDown = () => page.evaluate(() => ((document.body.style.minHeight = "400vh"), window.scrollTo(0, innerHeight * 2)));
    await scrollDown();
    await expect(page.getByRole("button", { name: "返回顶部" })).toBeVisible();
    await page.getByRole("button", { name: "新增推算" }).click();
    await expect(page.getByRole("heading", { name: "新增推算" })).toBeVisible();
    await expect(page.getByRole("button", { name: "返回顶部" })).toHaveCount(0);

    await page.getByRole("radio", { name: "体术" }).click();
    await expect(page.getByText("5 个平码 + 2 个特码")).toBeVisible();
    await expect(page.getByLabel(/^平码第/)).toHaveCount(5);
    await expect(page.getByLabel(/^特码第/)).toHaveCount(2);
    await page.getByLabel("平码第 1 位").pressSequentially("a7");
    await page.getByLabel("平码第 2 位").pressSequentially("123");
    await expect(page.getByLabel("平码第 1 位")).toHaveValue("7");
    await expect(page.getByLabel("平码第 2 位")).toHaveValue("12");
    await page.getByRole("button", { name: "确定" }).click();
    await expect(page.getByRole("alert")).toHaveText("请把号码填满，每格两位");

    await page.getByRole("radio", { name: "福术" }).click();
    await expect(page.getByLabel(/^平码第/)).toHaveCount(6);
    await expect(page.getByLabel(/^特码第/)).toHaveCount(1);
    await expect(page.getByLabel("平码第 1 位")).toHaveValue("");
    await expect(page.getByRole("alert")).toHaveCount(0);
    for (const [index, text] of ["1", "2", "3", "4", "5", "6"].entries()) await page.getByLabel(`平码第 ${index + 1} 位`).fill(text);
    await page.getByLabel("特码第 1 位").fill("17");
    await page.getByRole("button", { name: "确定" }).click();
    await expect(page.getByRole("alert")).toHaveText("特码必须在 01–16 之间");

    await page.getByLabel("特码第 1 位").fill("16");
    await page.getByRole("button", { name: "确定" }).click();
    await expect(rows(page)).toHaveCount(1);
    await expect(rows(page)).toContainText("福术");
    await expect(page.getByText("1 组")).toBeVisible();
    await scrollDown();
    await expect(page.getByRole("button", { name: "返回顶部" })).toBeVisible();
  });

  test("back actions close the topmost level first; closing by a level's own buttons leaves no entry behind", async ({ page }) => {
    await addPrediction(page, "香术", ["1", "2", "3", "4", "5", "6"], ["7"]);
    const summary = page.getByRole("heading", { name: "01 02 03 04 05 06 --- 07" });

    // detail → 修改号码 → back twice: the detail, then the list.
    await rows(page).first().click();
    await expect(summary).toBeVisible();
    await page.getByRole("button", { name: "修改号码" }).click();
    await expect(page.getByRole("heading", { name: "修改推算" })).toBeVisible();
    await expect(page.getByRole("radio", { name: "香术" })).toBeDisabled();
    await page.goBack();
    await expect(summary).toBeVisible();
    await page.goBack();
    await expect(rows(page)).toHaveCount(1);
    expect(await hash(page)).toBe("#/predictions");

    // 编辑 from the list → back once: the list.
    await page.getByRole("button", { name: "编辑这组推算" }).click();
    await expect(page.getByLabel("特码第 1 位")).toHaveValue("07");
    await page.goBack();
    await expect(rows(page)).toHaveCount(1);

    // Enter on a row opens it; 修改号码 → 取消 → 返回推算 removes both entries, so back leaves 推算.
    await rows(page).first().focus();
    await page.keyboard.press("Enter");
    await page.getByRole("button", { name: "修改号码" }).click();
    await page.getByRole("button", { name: "取消" }).click();
    await expect(summary).toBeVisible();
    await page.getByRole("button", { name: "返回推算" }).click();
    await expect(rows(page)).toHaveCount(1);
    await page.goBack();
    await expect(page.getByRole("heading", { level: 1, name: "观象" })).toBeVisible();
  });

  test("deleting from the detail asks in the danger style, returns to the list and leaves no level behind", async ({ page }) => {
    await addPrediction(page, "澳术", ["1", "2", "3", "4", "5", "6"], ["7"]);
    await rows(page).first().click();
    await page.getByRole("button", { name: "删除" }).click();
    const dialog = page.getByRole("dialog");
    await expect(dialog).toContainText("删除这组推算「01 02 03 04 05 06 --- 07」？");
    await expect(dialog.getByRole("button", { name: "删除" })).toHaveClass(/danger/);
    await dialog.getByRole("button", { name: "删除" }).click();
    await expect(page.getByText("还没有推算记录")).toBeVisible();
    expect(await page.evaluate(() => localStorage.getItem("lanxi.predictions.v1"))).toBe("[]");
    await page.goBack();
    await expect(page.getByRole("heading", { level: 1, name: "观象" })).toBeVisible();
  });

  test("a record chosen for 平码 07 is no choice for 08 after the edit replaces 07", async ({ page }) => {
    await storeRecord(page, { id: "rec.flat07", source: "香港平码 07", shu: 7, content: "七只麻雀落在东墙" });
    await storeRecord(page, { id: "rec.special07", source: "香港特码 07", shu: 7, content: "特码那一只" });
    await page.reload();
    await addPrediction(page, "香术", ["7", "2", "3", "4", "5", "6"], ["9"]);
    await rows(page).first().click();

    await expect(sectionHead(page, "07", "平码")).toContainText("1 条来源");
    await sectionHead(page, "07", "平码").click();
    await expect(page.getByText("特码那一只")).toHaveCount(0);
    await page.getByRole("button", { name: "确定" }).click();
    await expect(page.getByText("已选这条描述")).toBeVisible();
    await expect(page.locator(".prediction-section.is-chosen")).toHaveCount(1);

    await page.getByRole("button", { name: "修改号码" }).click();
    await page.getByLabel("平码第 1 位").fill("08");
    await page.getByRole("button", { name: "确定" }).click();
    await expect(page.getByRole("heading", { name: "08 02 03 04 05 06 --- 09" })).toBeVisible();
    await expect(sectionHead(page, "08", "平码")).toContainText("暂无来源");
    await expect(page.locator(".prediction-section.is-chosen")).toHaveCount(0);
    expect(await page.evaluate(() => localStorage.getItem("lanxi.prediction-choices.v1"))).toBe("{}");

    // Back on 07 the record is a candidate again, not the choice.
    await page.getByRole("button", { name: "修改号码" }).click();
    await page.getByLabel("平码第 1 位").fill("07");
    await page.getByRole("button", { name: "确定" }).click();
    await sectionHead(page, "07", "平码").click();
    await expect(page.getByText("已选这条描述")).toHaveCount(0);
    await page.getByRole("button", { name: "查看记录" }).click();
    expect(await hash(page)).toBe("#/r/rec.flat07");
  });
});

test("the built-in 体术 prediction shows its chosen records for 特码 11 and 12", async ({ page }) => {
  await page.goto("/#/predictions");
  await expect(rows(page)).toHaveCount(4);
  await rows(page).filter({ hasText: "体术" }).click();
  await expect(page.getByRole("heading", { name: "09 10 12 14 18 --- 11 12" })).toBeVisible();
  await expect(page.locator(".prediction-section.is-chosen")).toHaveCount(2);
  await sectionHead(page, "11", "特码").click();
  await expect(page.getByText("已选这条描述")).toBeVisible();
  await expect(page.locator(".prediction-source")).toHaveCount(1);
  await expect(page.locator(".prediction-source")).toContainText("2×6-1=11号特码");
  await sectionHead(page, "12", "特码").click();
  await expect(page.locator(".prediction-source")).toHaveCount(1);
  await expect(page.locator(".prediction-source")).toContainText("2×9-6=12号特码");
});

test("the phone's back button closes the open level and stays on 推算", async ({ page }) => {
  await skipBuiltinSeeding(page);
  await page.addInitScript(() => {
    const pressed = window as unknown as { pressBack?: () => void };
    window.lanxiMobileShell = {
      isNative: () => true,
      platform: () => "android",
      onBackButton: (handler) => {
        pressed.pressBack = handler;
        return () => undefined;
      },
      exitApp: () => undefined,
      writeCacheFile: async () => "file:///cache/x.json",
      canShare: async () => true,
      share: async () => undefined,
    };
  });
  await page.goto("/");
  await page.getByRole("navigation", { name: "主导航" }).getByRole("button", { name: "推算" }).click();
  await addPrediction(page, "体术", ["1", "2", "3", "4", "5"], ["1", "2"]);
  await rows(page).first().click();
  await expect(page.getByRole("button", { name: "返回推算" })).toBeVisible();
  await page.evaluate(() => (window as unknown as { pressBack: () => void }).pressBack());
  await expect(rows(page)).toHaveCount(1);
  // Past the router's wait for a stuck step, the page is still 推算.
  await page.waitForTimeout(500);
  expect(await hash(page)).toBe("#/predictions");
  await expect(rows(page)).toHaveCount(1);
});
