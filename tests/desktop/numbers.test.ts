import { mkdtempSync, writeFileSync } from "node:fs";
import { tmpdir } from "node:os";
import { join } from "node:path";
import { afterAll, beforeAll, describe, expect, test } from "vitest";
import { storedRecord } from "../fixtures/records";
import { clickButton, currentHash, goTo, waitForText, waitForTextMatching } from "./pageScripts";
import { type HostSession, startHost } from "./webdriver";

/** Presses the grid cell of a number (1-based); answers whether there was one. */
const pressCell = `const [number, done] = arguments;
  const cell = document.querySelectorAll(".numbers-cell")[number - 1];
  if (cell) cell.click();
  done(Boolean(cell));`;

describe("术普 in the desktop host", () => {
  let host: HostSession;

  beforeAll(async () => {
    // A first start seeds the built-in records and sets the seeding flags; the
    // notebook is then replaced on disk so the second start shows only these.
    const dataHome = mkdtempSync(join(tmpdir(), "lanxi-numbers-"));
    const first = await startHost({ dataHome });
    await first.run(waitForText, ".pc-workspace");
    await first.close();
    const records = [
      storedRecord({ id: "rec.desk-flat-3", content: "桌面三号", source: "澳门平码 03", shu: 3 }),
      storedRecord({ id: "rec.desk-special-7", content: "桌面七号", source: "澳门特码 07", shu: 7, occurred_at: "2026-03-05T12:00:00.000Z" }),
      storedRecord({ id: "rec.desk-dlt-miss", content: "不在开奖里", source: "大乐透 03.11.19.25.31.05.09", shu: 12 }),
    ];
    const document = { format: "lanxi-store", version: 1, records, tags: [], updated_at: "2026-03-05T12:00:00.000Z" };
    writeFileSync(join(dataHome, "com.chengchuan.mingjian", "store.json"), JSON.stringify(document));
    host = await startHost({ dataHome });
  });
  afterAll(async () => {
    await host?.close();
  });

  test("shows the data file's sources, selects the first entry and opens a record", async () => {
    expect(await host.run(waitForText, ".pc-workspace")).not.toBeNull();
    await host.run(goTo, "#/numbers");
    expect(await host.run(waitForTextMatching, "#numbers-detail-title", "^澳术平码03$")).not.toBeNull();
    expect(await host.run(waitForText, '.numbers-cell[aria-pressed="true"]')).toBe("031 源");
    expect(await host.run(waitForText, ".kind-chips")).toBe("澳术2香术0福术0体术1");

    expect(await host.run(clickButton, "特码")).toBe(true);
    expect(await host.run(pressCell, 7)).toBe(true);
    expect(await host.run(waitForTextMatching, ".numbers-sources", "^特码3月5日桌面七号查看记录$")).not.toBeNull();
    expect(await host.run(clickButton, "查看记录")).toBe(true);
    expect(await host.run(currentHash)).toBe("#/r/rec.desk-special-7");
  });
});
