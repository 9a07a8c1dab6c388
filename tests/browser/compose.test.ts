import type { Page } from "@playwright/test";
import type { Record } from "../../interface/data/record";
import { storedRecord } from "../fixtures/records";
import { skipBuiltinSeeding } from "./builtinSeeding";
import { expectAccessible } from "./accessibility";
import { expect, test } from "./harness";
import { putRecordsInPage, readRecordsInPage } from "./pageDatabase";

/** Starts the interface on an empty notebook and puts the records into its database. */
async function openWith(page: Page, records: Record[] = []) {
  await skipBuiltinSeeding(page);
  await page.goto("/");
  await expect(page.getByRole("navigation", { name: "主导航" })).toBeVisible();
  await page.evaluate(putRecordsInPage, records);
}

const storedRecords = (page: Page) => page.evaluate(readRecordsInPage);
const hash = (page: Page) => page.evaluate(() => window.location.hash);
const heading = (page: Page, name: string) => page.getByRole("heading", { level: 1, name, exact: true });
const dialog = (page: Page) => page.getByRole("dialog");

test.describe("writing and reading a record", () => {
  test("a new record with 香术, 特码 and 7 is saved and shown with its hit; markup stays text", async ({ page }) => {
    await openWith(page);
    await page.evaluate(() => {
      window.location.hash = "#/new";
    });
    await expect(heading(page, "记一条")).toBeVisible();
    const description = page.getByRole("textbox", { name: "描述" });
    await expect(description).toBeFocused();
    await expect(description).toHaveAttribute("placeholder", "看到什么、听到什么，一两行就够");
    const markup = '两只白鹭<b>飞过</b><img src=x onerror="window.injected=1">';
    await description.fill(` ${markup} `);
    await expect(page.getByText(`${[...markup].length} / 500`)).toBeVisible();
    await page.getByRole("radio", { name: "香术" }).click();
    await page.getByRole("radio", { name: "特码" }).click();
    const number = page.getByRole("textbox", { name: "号码" });
    await number.pressSequentially("7x");
    await expect(number).toHaveValue("7");
    await expect(page.getByText("来源：香术特码 07")).toBeVisible();
    await expect(page.getByText("01 – 49")).toBeVisible();

    await page.getByRole("button", { name: "保存" }).click();
    await expect(heading(page, "记录")).toBeVisible();
    const [saved] = await storedRecords(page);
    expect(saved).toMatchObject({ content: markup, shu: 7, source: "香术特码 07", occurred_at: null });
    expect(await hash(page)).toBe(`#/r/${encodeURIComponent(saved?.id ?? "")}`);
    await expect(page.locator(".record-kind-line")).toHaveText("香术特码");
    await expect(page.locator(".record-draw-line")).toHaveText("中奖07");
    await expect(page.getByText("术（数） · 未记录时间")).toBeVisible();
    await expect(page.locator(".record-content")).toHaveText(markup);
    await expect(page.locator(".record-content img, .record-content b")).toHaveCount(0);
    expect(await page.evaluate(() => (window as { injected?: number }).injected)).toBeUndefined();
    await expect(page.getByText(/^录入于 \d{4}-\d{2}-\d{2} \d{2}:\d{2}$/)).toBeVisible();

    // The compose entry was replaced: one step back leaves the record for the list.
    await page.goBack();
    await expect(heading(page, "观象")).toBeVisible();
  });

  test("refuses out-of-range numbers with the form kept; Enter in a single-line field saves with the time", async ({ page }) => {
    await openWith(page);
    await page.goto("/#/new?type=fc&role=special&number=49");
    await page.getByRole("textbox", { name: "描述" }).fill("福彩的一条");
    const number = page.getByRole("textbox", { name: "号码" });
    await expect(number).toHaveValue("49");
    await page.getByRole("button", { name: "保存" }).click();
    await expect(page.getByRole("alert")).toHaveText("号码范围是 01–16");
    await expect(page.getByRole("textbox", { name: "描述" })).toHaveValue("福彩的一条");
    await page.getByRole("radio", { name: "平码" }).click();
    await expect(number).toHaveValue("");
    await expect(page.getByText("01 – 33")).toBeVisible();
    await number.fill("12");
    await page.getByRole("switch", { name: "记录时间" }).check();
    await page.getByRole("radio", { name: "到分" }).click();
    await page.getByLabel("日期").fill("2026-03-05");
    await page.getByLabel("时间", { exact: true }).fill("09:30");
    await number.press("Enter");
    await expect(heading(page, "记录")).toBeVisible();
    const [saved] = await storedRecords(page);
    expect(saved).toMatchObject({ content: "福彩的一条", shu: 12, source: "福术平码 12", occurred_precision: "minute" });
    const local = await page.evaluate((iso) => new Date(iso).toString(), saved?.occurred_at ?? "");
    expect(local).toContain("Mar 05 2026 09:30");
    await expect(page.getByText("术（数） · 2026-03-05 09:30")).toBeVisible();
  });

  test("Enter that ends an input method's composition does not save; the next Enter does", async ({ page }) => {
    await openWith(page);
    await page.goto("/#/new");
    await page.getByRole("textbox", { name: "描述" }).fill("用输入法写的");
    const number = page.getByRole("textbox", { name: "号码" });
    await number.focus();
    const cdp = await page.context().newCDPSession(page);
    await cdp.send("Input.imeSetComposition", { text: "７", selectionStart: 1, selectionEnd: 1 });
    for (const type of ["rawKeyDown", "char", "keyUp"] as const) {
      await cdp.send("Input.dispatchKeyEvent", { type, key: "Enter", code: "Enter", windowsVirtualKeyCode: 13, text: type === "char" ? "\r" : undefined });
    }
    await cdp.send("Input.insertText", { text: "７" });
    await expect(number).toHaveValue("7");
    await expect(heading(page, "记一条")).toBeVisible();
    expect(await storedRecords(page)).toEqual([]);
    await number.press("Enter");
    await expect(heading(page, "记录")).toBeVisible();
    expect(await storedRecords(page)).toMatchObject([{ content: "用输入法写的", shu: 7 }]);
  });

  test("an edit that keeps number, kind and role keeps an imported dotted source; changing the number replaces it", async ({ page }) => {
    const draw = "大乐透 03.11.19.25.31.05.09";
    await openWith(page, [
      storedRecord({ id: "rec.dotted", content: "旧的描述", source: draw, shu: 5, occurred_at: "2026-03-05T12:00:00.000Z", tag_ids: ["tag.1"] }),
    ]);
    await page.goto("/#/r/rec.dotted");
    await expect(page.locator(".record-kind-line")).toHaveText("体术号码排序第 6 位");
    await expect(page.locator(".record-draw-line")).toHaveText("中奖0311192531---0509");
    await page.getByRole("button", { name: "编辑", exact: true }).click();
    await expect(heading(page, "编辑")).toBeVisible();
    await expect(page.getByRole("textbox", { name: "描述" })).not.toBeFocused();
    await expect(page.getByRole("radio", { name: "体术" })).toHaveAttribute("aria-checked", "true");
    await expect(page.getByRole("radio", { name: "特码" })).toHaveAttribute("aria-checked", "true");
    await expect(page.getByRole("textbox", { name: "号码" })).toHaveValue("5");
    await expect(page.getByLabel("日期")).toHaveValue("2026-03-05");
    await expect(page.getByRole("radio", { name: "到日" })).toHaveAttribute("aria-checked", "true");
    await page.getByRole("textbox", { name: "描述" }).fill("新的描述");
    await page.getByRole("button", { name: "保存" }).click();
    await expect(page.locator(".record-content")).toHaveText("新的描述");
    expect(await hash(page)).toBe("#/r/rec.dotted");
    expect((await storedRecords(page))[0]).toMatchObject({
      content: "新的描述",
      source: draw,
      shu: 5,
      tag_ids: ["tag.1"],
      occurred_at: "2026-03-05T12:00:00.000Z",
    });

    // A fresh load: within 320 ms of the back step, coming back to the same edit address
    // looks to the router's check like a step that did not happen.
    await page.reload();
    await page.getByRole("button", { name: "编 辑" }).click();
    await page.getByRole("textbox", { name: "号码" }).fill("9");
    await expect(page.getByText("来源：体术特码 09")).toBeVisible();
    await page.getByRole("button", { name: "保存" }).click();
    await expect(page.locator(".record-kind-line")).toHaveText("体术特码");
    expect((await storedRecords(page))[0]).toMatchObject({ source: "体术特码 09", shu: 9 });
  });

  test("editing a record that is gone shows the form empty with the message, and saving keeps refusing", async ({ page }) => {
    await openWith(page);
    await page.goto("/#/edit/rec.none");
    await expect(page.getByRole("alert")).toHaveText("这条记录不存在（可能已被删除）");
    await page.getByRole("textbox", { name: "描述" }).fill("补一条");
    await page.getByRole("textbox", { name: "号码" }).fill("3");
    await page.getByRole("button", { name: "保存" }).click();
    await expect(page.getByRole("alert")).toHaveText("这条记录不存在（可能已被删除）");
    await expect(page.getByRole("textbox", { name: "描述" })).toHaveValue("补一条");
    expect(await storedRecords(page)).toEqual([]);
  });
});

test.describe("unsaved changes", () => {
  test("a tab press asks first: a failing 保存并离开 keeps the form, so do Escape and the backdrop, 不保存 leaves without saving", async ({ page }) => {
    await openWith(page);
    await page.goto("/#/new");
    const tabs = page.getByRole("navigation", { name: "主导航" });
    // Nothing typed: the tab opens at once.
    await tabs.getByRole("button", { name: "推算" }).click();
    await expect(heading(page, "推算")).toBeVisible();
    await page.goBack();
    await page.getByRole("textbox", { name: "描述" }).fill("没写号码");
    await tabs.getByRole("button", { name: "推算" }).click();
    await expect(dialog(page)).toHaveAccessibleDescription("还有未保存的修改，是否保存？");
    await dialog(page).getByRole("button", { name: "保存并离开" }).click();
    await expect(page.getByRole("alert")).toHaveText("号码范围是 01–49");
    await expect(heading(page, "记一条")).toBeVisible();
    await expect(page.getByRole("textbox", { name: "描述" })).toHaveValue("没写号码");

    // Walking away from the question is no answer to it: the form stays, with its text.
    for (const dismiss of [() => page.keyboard.press("Escape"), () => page.mouse.click(4, 4)]) {
      await tabs.getByRole("button", { name: "推算" }).click();
      await expect(dialog(page)).toHaveAccessibleDescription("还有未保存的修改，是否保存？");
      await dismiss();
      await expect(dialog(page)).toHaveCount(0);
      await expect(heading(page, "记一条")).toBeVisible();
      await expect(page.getByRole("textbox", { name: "描述" })).toHaveValue("没写号码");
      expect(await hash(page)).toBe("#/new");
    }

    await tabs.getByRole("button", { name: "推算" }).click();
    await dialog(page).getByRole("button", { name: "不保存" }).click();
    await expect(heading(page, "推算")).toBeVisible();
    expect(await storedRecords(page)).toEqual([]);
  });

  test("保存并离开 saves and then opens the tab", async ({ page }) => {
    await openWith(page);
    await page.goto("/#/new");
    await page.getByRole("textbox", { name: "描述" }).fill("离开前保存");
    await page.getByRole("textbox", { name: "号码" }).fill("8");
    await page.getByRole("navigation", { name: "主导航" }).getByRole("button", { name: "经藏" }).click();
    await dialog(page).getByRole("button", { name: "保存并离开" }).click();
    await expect(heading(page, "经藏")).toBeVisible();
    expect(await storedRecords(page)).toMatchObject([{ content: "离开前保存", shu: 8, source: "澳术平码 08" }]);
  });

  test("取消 and 返回 ask to discard: 继续编辑 keeps the form, 放弃 goes back", async ({ page }) => {
    await openWith(page, [storedRecord({ id: "rec.keep", content: "原来的", shu: 18 })]);
    await page.goto("/#/r/rec.keep");
    await page.getByRole("button", { name: "编辑", exact: true }).click();
    await page.getByRole("textbox", { name: "描述" }).fill("改了一半");
    await page.getByRole("button", { name: "取消" }).click();
    await expect(dialog(page)).toHaveAccessibleDescription("放弃未保存的修改？");
    await dialog(page).getByRole("button", { name: "继续编辑" }).click();
    await expect(page.getByRole("textbox", { name: "描述" })).toHaveValue("改了一半");
    await page.getByRole("button", { name: "返回", exact: true }).click();
    await dialog(page).getByRole("button", { name: "放弃" }).click();
    await expect(heading(page, "记录")).toBeVisible();
    expect(await hash(page)).toBe("#/r/rec.keep");
    await expect(page.locator(".record-content")).toHaveText("原来的");
  });
});

test.describe("the record page", () => {
  test("links drawn numbers to records with exactly the same source, the newest winning, never the own number", async ({ page }) => {
    const draw = "澳门 01.02.03.04";
    await openWith(page, [
      storedRecord({ id: "rec.own", source: draw, shu: 2, occurred_at: "2026-03-01T12:00:00.000Z" }),
      storedRecord({ id: "rec.three-old", source: draw, shu: 3, occurred_at: "2026-01-01T12:00:00.000Z" }),
      storedRecord({ id: "rec.three-new", source: draw, shu: 3, occurred_at: "2026-02-01T12:00:00.000Z" }),
      storedRecord({ id: "rec.four-other", source: `${draw} `, shu: 4 }),
      storedRecord({ id: "rec.one-deleted", source: draw, shu: 1, deleted_at: "2026-02-02T00:00:00.000Z" }),
      storedRecord({ id: "rec.two-twin", source: draw, shu: 2 }),
    ]);
    await page.goto("/#/r/rec.own");
    await expect(page.locator(".record-draw-line")).toHaveText("中奖010203---04");
    const links = page.locator(".record-draw-line").getByRole("button");
    await expect(links).toHaveCount(1);
    await expect(links).toHaveAttribute("title", "查看 03 号记录");
    await links.click();
    await expect(page.locator(".record-number")).toHaveText("03");
    expect(await hash(page)).toBe("#/r/rec.three-new");
    await page.goBack();
    await expect(page.locator(".record-number")).toHaveText("02");
  });

  test("shows chips and the folded derivation; deleting asks and lands on the list", async ({ page }) => {
    await openWith(page, [
      storedRecord({
        id: "rec.full",
        content: "满的一条",
        shu: 30,
        derivation: "离三震四",
        tag_ids: ["tag.gone"],
        symbol_ids: ["sym.001"],
        gua_ids: ["hx.0003"],
      }),
    ]);
    await page.goto("/#/r/rec.full");
    await expect(page.getByText("未分类")).toBeVisible();
    await expect(page.locator(".record-chip")).toHaveText(["tag.gone", "象·天", "卦·水雷屯"]);
    const fold = page.getByRole("button", { name: "推算过程" });
    await expect(fold).toHaveAttribute("aria-expanded", "false");
    await expect(page.getByText("离三震四")).toHaveCount(0);
    await fold.click();
    await expect(page.getByText("离三震四")).toBeVisible();

    await page.getByRole("button", { name: "删 除" }).click();
    await expect(dialog(page)).toHaveAccessibleDescription("删除后不可恢复，确定删除？");
    await dialog(page).getByRole("button", { name: "取消" }).click();
    await expect(page.locator(".record-content")).toHaveText("满的一条");
    await page.getByRole("button", { name: "删 除" }).click();
    await dialog(page).getByRole("button", { name: "删除", exact: true }).click();
    await expect(heading(page, "观象")).toBeVisible();
    const [stored] = await storedRecords(page);
    expect(stored?.deleted_at).toEqual(expect.any(String));
    await page.goto("/#/r/rec.full");
    await expect(page.getByText("这条记录不存在")).toBeVisible();
    await expect(page.getByText("可能已被删除")).toBeVisible();
    await page.getByRole("button", { name: "回到列表" }).click();
    await expect(heading(page, "观象")).toBeVisible();
  });
});

for (const theme of ["shouhui", "pu"]) {
  test(`the record page and the filled edit form have no serious axe violation in ${theme}`, async ({ page }) => {
    await page.addInitScript((chosen) => localStorage.setItem("lanxi.settings", JSON.stringify({ theme: chosen, size: "normal" })), theme);
    const draw = "大乐透 03.11.19.25.31.05.09";
    await openWith(page, [
      storedRecord({ id: "rec.a", source: draw, shu: 5, derivation: "离三震四", tag_ids: ["tag.x"], gua_ids: ["ba.qian"] }),
      storedRecord({ id: "rec.b", source: draw, shu: 9 }),
    ]);
    await page.goto("/#/r/rec.a");
    await page.getByRole("button", { name: "推算过程" }).click();
    await expect(page.locator(".record-draw-line").getByRole("button")).toHaveCount(1);
    await expectAccessible(page);
    await page.getByRole("button", { name: "编 辑" }).click();
    await page.getByRole("switch", { name: "记录时间" }).check();
    await page.getByRole("radio", { name: "到分" }).click();
    await page.getByRole("textbox", { name: "号码" }).fill("");
    await page.getByRole("button", { name: "保存" }).click();
    await expect(page.getByRole("alert")).toHaveText("号码范围是 01–12");
    await expectAccessible(page);
  });
}
