import { mkdirSync, mkdtempSync, writeFileSync } from "node:fs";
import { tmpdir } from "node:os";
import { join } from "node:path";
import { afterAll, beforeAll, expect, test } from "vitest";
import { storedRecord } from "../fixtures/records";
import { goTo, textsOf, typeInto, waitForText, waitForTextMatching } from "./pageScripts";
import { type HostSession, startHost } from "./webdriver";

/** Presses a key on the document, as the keyboard would; answers whether the search sheet is still open. */
const pressKey = `const [key, done] = arguments;
  document.activeElement.dispatchEvent(new KeyboardEvent("keydown", { key, bubbles: true, cancelable: true }));
  setTimeout(() => done(document.querySelector(".sheet") !== null), 100);`;

let host: HostSession;
beforeAll(async () => {
  // The notebook on disk holds two records of ours; start-up adds the built-in ones beside them.
  const dataHome = mkdtempSync(join(tmpdir(), "lanxi-list-"));
  mkdirSync(join(dataHome, "com.chengchuan.mingjian"));
  const records = [
    storedRecord({ id: "rec.unicorn", shu: 5, content: "窗前一只独角兽飞过", source: "香港特码 05", occurred_at: "2027-01-02T12:00:00.000Z" }),
    storedRecord({ id: "rec.apart", shu: 8, content: "独自一只角上的兽", occurred_at: "2027-01-01T12:00:00.000Z" }),
  ];
  writeFileSync(
    join(dataHome, "com.chengchuan.mingjian", "store.json"),
    JSON.stringify({ format: "lanxi-store", version: 1, records, tags: [], updated_at: "2027-01-02T12:00:00.000Z" }),
  );
  host = await startHost({ dataHome });
  expect(await host.run(waitForText, ".pc-workspace")).not.toBeNull();
});
afterAll(async () => {
  await host?.close();
});

test("the list shows the notebook by number, and one search finds our records in their tiers", async () => {
  await host.run(goTo, "#/");
  // Our records are the latest; the built-in ones cover the numbers as well.
  expect(await host.run(waitForTextMatching, ".page-header-description", "^覆盖 \\d+ 个数 · 最近 1月2日$")).not.toBeNull();
  expect(await host.run(waitForText, ".list-group-label")).toBe("术 01");

  expect(await host.run(`const done = arguments[0]; document.querySelector(".search-bar").click(); done(true);`)).toBe(true);
  expect(await host.run(typeInto, ".search-field input", "独角兽")).toBe(true);
  expect(await host.run(waitForTextMatching, ".search-panel-found", "找到")).toBe("找到 2 条");
  expect(await host.run(pressKey, "Escape")).toBe(false);
  expect(await host.run(waitForText, ".result-group-head strong")).toBe("正文里有这串字");
  expect(await host.run(textsOf, ".result-group-head strong")).toEqual(["正文里有这串字", "相关的（每个字都出现）"]);
  expect(await host.run(textsOf, ".result-text mark")).toEqual(["独角兽", "独", "角", "兽"]);
  expect(await host.run(textsOf, ".result-row .draw-line")).toEqual(["香术特码"]);
  expect(await host.run(waitForText, ".page-header-count")).toBe("2条");
  expect(await host.run(textsOf, ".search-bar-scope")).toEqual(["全部 · 全部"]);
});
