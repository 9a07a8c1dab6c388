import { readFileSync } from "node:fs";
import { join } from "node:path";
import { afterAll, beforeAll, describe, expect, test } from "vitest";
import type { Record } from "../../interface/data/record";
import { clickButton, currentHash, goTo, typeInto, waitForText, waitForTextMatching } from "./pageScripts";
import { type HostSession, startHost } from "./webdriver";

describe("writing, reading, editing and deleting a record in the desktop host", () => {
  let host: HostSession;
  /** The test's record as store.json holds it on disk. */
  const stored = (): Record | undefined => {
    const document = JSON.parse(readFileSync(join(host.dataHome, "com.chengchuan.mingjian", "store.json"), "utf8")) as { records: Record[] };
    return document.records.find((record) => record.content.startsWith("桌面上写的"));
  };

  beforeAll(async () => {
    host = await startHost();
    // Start-up, with its seeding of the built-in records, has finished once the workspace is up.
    expect(await host.run(waitForText, ".pc-workspace")).not.toBeNull();
  });
  afterAll(async () => {
    await host?.close();
  });

  test("a new record with 香术, 特码 and 7 lands in store.json and its page shows the hit", async () => {
    await host.run(goTo, "#/new");
    expect(await host.run(typeInto, ".compose-description", "桌面上写的一条")).toBe(true);
    expect(await host.run(clickButton, "香术")).toBe(true);
    expect(await host.run(clickButton, "特码")).toBe(true);
    expect(await host.run(typeInto, ".number-box", "7")).toBe(true);
    expect(await host.run(waitForTextMatching, ".compose-number .field-hint", "07$")).toBe("来源：香术特码 07");
    expect(await host.run(clickButton, "保存")).toBe(true);
    expect(await host.run(waitForText, ".record-kind-line")).toBe("香术特码");
    expect(stored()).toMatchObject({ content: "桌面上写的一条", shu: 7, source: "香术特码 07", deleted_at: null });
    expect(await host.run(currentHash)).toBe(`#/r/${encodeURIComponent(stored()?.id ?? "")}`);
  });

  test("an edit of the description keeps the source and is written at once", async () => {
    const before = stored();
    expect(await host.run(clickButton, "编 辑")).toBe(true);
    expect(await host.run(waitForText, ".compose-page h1")).toBe("编辑");
    expect(await host.run(typeInto, ".compose-description", "桌面上写的一条，改过")).toBe(true);
    expect(await host.run(clickButton, "保存")).toBe(true);
    expect(await host.run(waitForTextMatching, ".record-content", "改过$")).toBe("桌面上写的一条，改过");
    expect(stored()).toMatchObject({ id: before?.id, content: "桌面上写的一条，改过", source: "香术特码 07", shu: 7, created_at: before?.created_at });
    expect(stored()?.updated_at).not.toBe(before?.updated_at);
  });

  test("deleting asks, leaves a tombstone in store.json and opens the list", async () => {
    expect(await host.run(clickButton, "删 除")).toBe(true);
    expect(await host.run(waitForText, ".dialog-message")).toBe("删除后不可恢复，确定删除？");
    expect(await host.run(clickButton, "删除")).toBe(true);
    expect(await host.run(waitForText, ".page-header-title")).toBe("观象");
    expect(await host.run(currentHash)).toBe("#/");
    expect(stored()).toMatchObject({ content: "桌面上写的一条，改过", deleted_at: expect.any(String) });
  });
});
