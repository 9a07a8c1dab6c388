import { existsSync, mkdtempSync, readFileSync } from "node:fs";
import { tmpdir } from "node:os";
import { join } from "node:path";
import { afterAll, beforeAll, describe, expect, test } from "vitest";
import { clickButton, goTo, waitForText, waitForTextMatching } from "./pageScripts";
import { type HostSession, startHost } from "./webdriver";

describe("the settings page on the desktop", () => {
  let host: HostSession;
  const chosenPath = join(mkdtempSync(join(tmpdir(), "lanxi-settings-files-")), "设置页导出.json");

  beforeAll(async () => {
    host = await startHost({ env: { LANXI_TEST_DIALOG_PATH: chosenPath } });
  });
  afterAll(async () => {
    await host?.close();
  });

  test("exports through the host's save dialog and names the file chosen there", async () => {
    expect(await host.run(waitForText, ".pc-workspace")).not.toBeNull();
    await host.run(goTo, "#/settings");
    expect(await host.run(waitForText, ".settings-page h1")).toBe("设置");
    expect(await host.run(waitForTextMatching, ".settings-page", "现有记录\\d+ 条")).not.toBeNull();
    expect(await host.run(clickButton, "存成文件")).toBe(true);
    const message = await host.run<string | null>(waitForTextMatching, ".settings-message", "^已导出 ");
    // The name chosen in the save dialog, not the suggested lanxi-{date}-{time}.json.
    expect(message).toMatch(/^已导出 设置页导出\.json（(\d+) 条，含已删除的）$/);
    expect(existsSync(chosenPath)).toBe(true);
    const written = JSON.parse(readFileSync(chosenPath, "utf8")) as { records: unknown[] };
    expect(message).toContain(`（${written.records.length} 条，含已删除的）`);
  });
});
