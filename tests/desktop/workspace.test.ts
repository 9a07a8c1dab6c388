import { mkdtempSync, readFileSync, writeFileSync } from "node:fs";
import { tmpdir } from "node:os";
import { join } from "node:path";
import { afterAll, beforeAll, describe, expect, test } from "vitest";
import type { Record } from "../../interface/data/record";
import { storedRecord } from "../fixtures/records";
import { textsOf, typeInto, waitForText, waitForTextMatching } from "./pageScripts";
import { type HostSession, startHost } from "./webdriver";

// Scripts of this suite: the workspace has several buttons of one label (a row's 删除, the batch
// bar's, the dialog's), so each press names the element by a selector.

/** Clicks the first element matching the selector whose trimmed text is the label (any text without one); answers whether there was one. */
const clickIn = `const [selector, label, done] = arguments;
  const started = Date.now();
  const look = () => {
    const element = [...document.querySelectorAll(selector)].find((candidate) => label === null || candidate.textContent.trim() === label);
    if (!element && Date.now() - started < 15000) return setTimeout(look, 50);
    if (element) element.click();
    done(Boolean(element));
  };
  look();`;

/** Waits until no element matches the selector; answers whether that happened within 15 s. */
const waitForNone = `const [selector, done] = arguments;
  const started = Date.now();
  const look = () => {
    if (!document.querySelector(selector)) return done(true);
    if (Date.now() - started > 15000) return done(false);
    setTimeout(look, 50);
  };
  look();`;

/** Presses Escape as the keyboard would, on the focused element. */
const pressEscape = `const done = arguments[0];
  (document.activeElement ?? document.body).dispatchEvent(new KeyboardEvent("keydown", { key: "Escape", bubbles: true, cancelable: true }));
  done(null);`;

const day = (date: number) => `2026-03-${String(date).padStart(2, "0")}T12:00:00.000Z`;

const notebook: Record[] = [
  storedRecord({ id: "rec.desk-five", shu: 5, content: "门前飞来一只鸟", source: "香港特码 05", occurred_at: day(20) }),
  storedRecord({ id: "rec.desk-seq", shu: 8, content: "屋顶落下一只鸟", source: "大乐透 03.11.19.25.31.05.08", occurred_at: day(19) }),
  storedRecord({ id: "rec.desk-three", shu: 3, content: "三只鸽子", occurred_at: day(18) }),
  storedRecord({ id: "rec.desk-40", shu: 40, content: "桌面第一群麻雀", occurred_at: day(17) }),
  storedRecord({ id: "rec.desk-41", shu: 41, content: "桌面第二群麻雀", occurred_at: day(16) }),
  storedRecord({ id: "rec.desk-42", shu: 42, content: "桌面第三群麻雀", occurred_at: day(15) }),
];

describe("the desktop workspace in the host, where the program starts", () => {
  let host: HostSession;
  let dataHome: string;
  const importPath = join(mkdtempSync(join(tmpdir(), "lanxi-workspace-files-")), "一条记录.json");
  const storedRecords = (): Record[] =>
    (JSON.parse(readFileSync(join(dataHome, "com.chengchuan.mingjian", "store.json"), "utf8")) as { records: Record[] }).records;
  const storedById = (id: string) => storedRecords().find((record) => record.id === id);

  beforeAll(async () => {
    // A first start seeds the built-in records and sets the seeding flags; the notebook
    // is then replaced on disk, so the second start shows only these records.
    dataHome = mkdtempSync(join(tmpdir(), "lanxi-workspace-"));
    const first = await startHost({ dataHome });
    await first.run(waitForText, ".pc-records");
    await first.close();
    const document = { format: "lanxi-store", version: 1, records: notebook, tags: [], updated_at: day(20) };
    writeFileSync(join(dataHome, "com.chengchuan.mingjian", "store.json"), JSON.stringify(document));
    const file = { format: "lanxi-kb", version: 1, records: [{ id: "rec.desk-imported", content: "导进桌面的一条", shu: 9, date: "2026-03-21" }] };
    writeFileSync(importPath, JSON.stringify(file));
    host = await startHost({ dataHome, env: { LANXI_TEST_DIALOG_PATH: importPath } });
  });
  afterAll(async () => {
    await host?.close();
  });

  test("opens on the workspace with the data file's records in the table", async () => {
    expect(await host.run(waitForText, ".pc-title-bar")).toBe("澄川札记 · 桌面版桌面版");
    expect(await host.run(waitForTextMatching, ".page-header-count", "^6条$")).not.toBeNull();
    expect(await host.run(textsOf, ".pc-records tbody .pc-cell-content")).toEqual(notebook.map((record) => record.content));
    expect(await host.run(`arguments[0](location.hash);`)).toBe("#/pc");
  });

  test("bulk delete of 3 asks, reports 已删除 3 条（墓碑） and leaves tombstones in store.json", async () => {
    for (const shu of [40, 41, 42]) expect(await host.run(clickIn, `input[aria-label="选择 ${shu}"]`, null)).toBe(true);
    expect(await host.run(waitForTextMatching, ".pc-batch-count", "^已选 3 条$")).not.toBeNull();
    expect(await host.run(clickIn, ".pc-batch button", "删除")).toBe(true);
    expect(await host.run(waitForText, ".dialog-message")).toBe("删除选中的 3 条？只产生墓碑，旧备份不会把它们复活。");
    expect(await host.run(clickIn, ".dialog button", "删除")).toBe(true);
    expect(await host.run(waitForTextMatching, ".pc-batch-message", "^已删除 3 条（墓碑）$")).not.toBeNull();
    expect(await host.run(waitForTextMatching, ".page-header-count", "^3条$")).not.toBeNull();
    for (const id of ["rec.desk-40", "rec.desk-41", "rec.desk-42"]) expect(storedById(id)?.deleted_at).toEqual(expect.any(String));
    expect(storedById("rec.desk-five")?.deleted_at).toBeNull();
    expect(storedRecords()).toHaveLength(6);
  });

  test("a drawer number link whose number no other record holds does nothing; one that is held opens that record", async () => {
    expect(await host.run(clickIn, ".pc-content-button", "屋顶落下一只鸟")).toBe(true);
    expect(await host.run(waitForText, ".pc-drawer-number")).toBe("08");
    expect(await host.run(clickIn, 'button[aria-label="查看 11 号记录"]', null)).toBe(true);
    // Give a wrong reaction the time to show before looking again.
    await new Promise((wait) => setTimeout(wait, 300));
    expect(await host.run(waitForText, ".pc-drawer-number")).toBe("08");
    expect(await host.run(clickIn, 'button[aria-label="查看 03 号记录"]', null)).toBe(true);
    expect(await host.run(waitForTextMatching, ".pc-drawer-number", "^03$")).toBe("03");
    await host.run(pressEscape);
    expect(await host.run(waitForNone, ".pc-drawer")).toBe(true);
  });

  test("switching section with unsaved compose text asks first; cancelling or dismissing keeps the overlay", async () => {
    expect(await host.run(clickIn, ".pc-data-actions button", "新增记录")).toBe(true);
    expect(await host.run(typeInto, ".pc-compose .compose-description", "还没写完的一条")).toBe(true);
    expect(await host.run(clickIn, ".pc-nav-entry", "推算")).toBe(true);
    expect(await host.run(waitForText, ".dialog-message")).toBe("还有未保存的修改，是否保存？");
    // Saving an incomplete form fails, and the overlay stays with the text.
    expect(await host.run(clickIn, ".dialog button", "保存并离开")).toBe(true);
    expect(await host.run(waitForText, ".pc-compose .compose-error")).toBe("号码范围是 01–49");
    expect(await host.run(textsOf, ".pc-nav-entry[aria-current=page]")).toEqual(["观象"]);
    // Escape on the question is no answer to it: the overlay stays with its text, the section too.
    expect(await host.run(clickIn, ".pc-nav-entry", "推算")).toBe(true);
    expect(await host.run(waitForText, ".dialog-message")).toBe("还有未保存的修改，是否保存？");
    await host.run(pressEscape);
    expect(await host.run(waitForNone, ".dialog")).toBe(true);
    expect(await host.run(`arguments[0](document.querySelector(".pc-compose .compose-description")?.value);`)).toBe("还没写完的一条");
    expect(await host.run(textsOf, ".pc-nav-entry[aria-current=page]")).toEqual(["观象"]);
    // Escape on the overlay asks before discarding; 继续编辑 cancels and keeps the overlay.
    await host.run(pressEscape);
    expect(await host.run(waitForText, ".dialog-message")).toBe("放弃未保存的修改？");
    expect(await host.run(clickIn, ".dialog button", "继续编辑")).toBe(true);
    expect(await host.run(waitForNone, ".dialog")).toBe(true);
    expect(await host.run(`arguments[0](document.querySelector(".pc-compose .compose-description")?.value);`)).toBe("还没写完的一条");

    expect(await host.run(clickIn, ".pc-nav-entry", "推算")).toBe(true);
    expect(await host.run(clickIn, ".dialog button", "不保存")).toBe(true);
    expect(await host.run(waitForNone, ".pc-compose")).toBe(true);
    expect(await host.run(waitForText, ".pc-nav-entry[aria-current=page]")).toBe("推算");
    expect(storedRecords().some((record) => record.content === "还没写完的一条")).toBe(false);
  });

  test("a section chosen in the very next moment after typing still asks first", async () => {
    expect(await host.run(clickIn, ".pc-nav-entry", "观象")).toBe(true);
    expect(await host.run(clickIn, ".pc-data-actions button", "新增记录")).toBe(true);
    expect(await host.run(waitForText, ".pc-compose .compose-description")).not.toBeUndefined();
    // The click is the next event after the typed text, before the page has painted it, as a quick hand gives it.
    await host.run(`const done = arguments[0];
      const field = document.querySelector(".pc-compose .compose-description");
      field.value = "刚写下就点了别处";
      field.dispatchEvent(new Event("input", { bubbles: true }));
      setTimeout(() => [...document.querySelectorAll(".pc-nav-entry")].find((entry) => entry.textContent.trim() === "推算").click());
      done(null);`);
    expect(await host.run(waitForText, ".dialog-message")).toBe("还有未保存的修改，是否保存？");
    expect(await host.run(textsOf, ".pc-nav-entry[aria-current=page]")).toEqual(["观象"]);
    expect(await host.run(clickIn, ".dialog button", "不保存")).toBe(true);
    expect(await host.run(waitForNone, ".pc-compose")).toBe(true);
  });

  test("a record added through the overlay is written to store.json and the drawer opens on it", async () => {
    expect(await host.run(clickIn, ".pc-nav-entry", "观象")).toBe(true);
    expect(await host.run(clickIn, ".pc-data-actions button", "新增记录")).toBe(true);
    expect(await host.run(typeInto, ".pc-compose .compose-description", "桌面工作台写的一条")).toBe(true);
    expect(await host.run(clickIn, ".pc-compose [role=radio]", "香术")).toBe(true);
    expect(await host.run(clickIn, ".pc-compose [role=radio]", "特码")).toBe(true);
    expect(await host.run(typeInto, ".pc-compose .number-box", "7")).toBe(true);
    expect(await host.run(clickIn, ".pc-compose button", "保存")).toBe(true);
    expect(await host.run(waitForNone, ".pc-compose")).toBe(true);
    expect(await host.run(waitForText, ".pc-drawer-number")).toBe("07");
    expect(await host.run(waitForText, ".pc-draw-full")).toBe("香术07特码");
    expect(storedRecords().find((record) => record.content === "桌面工作台写的一条")).toMatchObject({ shu: 7, source: "香术特码 07", deleted_at: null });
    expect(await host.run(clickIn, ".sheet-close", "关闭")).toBe(true);
    expect(await host.run(waitForNone, ".pc-drawer")).toBe(true);
  });

  test("importing through the overlay from 设置 goes back to the data section with the new record", async () => {
    expect(await host.run(clickIn, ".pc-nav-entry", "设置")).toBe(true);
    expect(await host.run(clickIn, ".settings-page button", "选择文件")).toBe(true);
    expect(await host.run(waitForText, ".pc-import")).not.toBeNull();
    expect(await host.run(clickIn, ".pc-import button", "选择 JSON 文件")).toBe(true);
    expect(await host.run(clickIn, ".pc-import button", "导入 1 条记录")).toBe(true);
    expect(await host.run(clickIn, ".pc-import button", "看记录")).toBe(true);
    expect(await host.run(waitForNone, ".pc-import")).toBe(true);
    expect(await host.run(waitForText, ".pc-nav-entry[aria-current=page]")).toBe("观象");
    expect(await host.run(waitForTextMatching, ".page-header-count", "^5条$")).not.toBeNull();
    expect(await host.run(textsOf, ".pc-records tbody .pc-cell-content")).toContain("导进桌面的一条");
    expect(storedById("rec.desk-imported")).toMatchObject({ content: "导进桌面的一条", shu: 9, deleted_at: null });
  });
});
