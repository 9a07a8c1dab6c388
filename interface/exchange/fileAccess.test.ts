import { afterEach, beforeEach, describe, expect, test } from "vitest";
import type { LanxiHost } from "../platform/hostBridge";
import type { ExchangeFile } from "./exchangeFile";
import { exportFileName, pickImportFile, saveExchangeFile, type ShareService } from "./fileAccess";

const document: ExchangeFile = { format: "lanxi-kb", version: 1, exported_at: "2026-12-06T01:30:00.000Z", app_version: "v1.1.0", records: [] };
const text = JSON.stringify(document, null, 2);
const when = new Date("2026-12-06T01:05:00.000Z"); // 09:05 in Shanghai

/** A host whose commands answer from a table (a function throws to fail the command) and which keeps every call. */
function fakeHost(answers: { [command: string]: unknown }) {
  const calls: [string, unknown][] = [];
  const host: LanxiHost = {
    invoke: async (command, args) => {
      calls.push([command, args]);
      const answer = answers[command];
      return typeof answer === "function" ? (answer as () => unknown)() : answer;
    },
    joined: (parts) => parts.join(""),
  };
  return { host, calls };
}

const browserShell: ShareService = {
  isNative: () => false,
  writeCacheFile: async () => "",
  canShare: async () => false,
  share: async () => undefined,
};

let zone: string | undefined;
beforeEach(() => {
  zone = process.env.TZ;
  process.env.TZ = "Asia/Shanghai";
});
afterEach(() => {
  process.env.TZ = zone;
});

test("the file name carries the local date and time", () => {
  expect(exportFileName("lanxi", when)).toBe("lanxi-20261206-0905.json");
  expect(exportFileName("lanxi-backup", new Date("2026-12-31T16:30:00.000Z"))).toBe("lanxi-backup-20270101-0030.json");
});

describe("saving an export", () => {
  test("inside the host: the save dialog with the name and filter, then write_text_file with the chosen path", async () => {
    const { host, calls } = fakeHost({ "dialog.save": "/home/me/导出/mine.json", write_text_file: null });
    const name = await saveExchangeFile(document, "lanxi", { host, shell: browserShell, download: () => undefined }, when);
    // The message names the file written, not the one suggested.
    expect(name).toBe("mine.json");
    expect(calls).toEqual([
      ["dialog.save", { filters: [{ name: "澄川札记 JSON", extensions: ["json"] }], defaultPath: "lanxi-20261206-0905.json" }],
      ["write_text_file", { path: "/home/me/导出/mine.json", text }],
    ]);
  });

  test("inside the host: a cancelled dialog writes nothing and answers nothing", async () => {
    const { host, calls } = fakeHost({ "dialog.save": null });
    expect(await saveExchangeFile(document, "lanxi", { host, shell: browserShell, download: () => undefined }, when)).toBeUndefined();
    expect(calls.map(([command]) => command)).toEqual(["dialog.save"]);
  });

  test("inside the host: a failed write is raised with the host's text, also when the bridge rejects with a bare string", async () => {
    const { host } = fakeHost({
      "dialog.save": "/tmp/x.json",
      write_text_file: () => Promise.reject("写入文件失败：磁盘已满"),
    });
    await expect(saveExchangeFile(document, "lanxi", { host, shell: browserShell, download: () => undefined }, when)).rejects.toThrow(
      new Error("写入文件失败：磁盘已满"),
    );
  });

  test.each([
    ["the asked name", "file:///cache/lanxi-20261206-0905.json", "lanxi-20261206-0905.json"],
    ["another name, escaped", "file:///cache/lanxi-20261206-0905%20(1).json", "lanxi-20261206-0905 (1).json"],
    ["a bad escape, as it stands", "file:///cache/lanxi-%E4.json", "lanxi-%E4.json"],
    ["no name at all", "", "lanxi-20261206-0905.json"],
  ])("inside the mobile shell: a file service that writes under %s is named by it", async (_, uri, expected) => {
    const shell: ShareService = { isNative: () => true, writeCacheFile: async () => uri, canShare: async () => true, share: async () => undefined };
    expect(await saveExchangeFile(document, "lanxi", { host: undefined, shell, download: () => undefined }, when)).toBe(expected);
  });

  test("inside the mobile shell: a cache file handed to the share sheet", async () => {
    const steps: unknown[] = [];
    const shell: ShareService = {
      isNative: () => true,
      writeCacheFile: async (name, written) => {
        steps.push(["write", name, written]);
        return `file:///cache/${name}`;
      },
      canShare: async () => true,
      share: async (options) => {
        steps.push(["share", options]);
      },
    };
    expect(await saveExchangeFile(document, "lanxi", { host: undefined, shell, download: () => undefined }, when)).toBe("lanxi-20261206-0905.json");
    expect(steps).toEqual([
      ["write", "lanxi-20261206-0905.json", text],
      ["share", { title: "lanxi-20261206-0905.json", url: "file:///cache/lanxi-20261206-0905.json", dialogTitle: "导出记录" }],
    ]);
  });

  test("inside the mobile shell: no share sheet fails with its message", async () => {
    const shell: ShareService = { ...browserShell, isNative: () => true };
    await expect(saveExchangeFile(document, "lanxi", { host: undefined, shell, download: () => undefined }, when)).rejects.toThrow("系统不支持分享文件");
  });

  test("in a browser: a download under the name", async () => {
    const downloads: [string, string][] = [];
    const name = await saveExchangeFile(document, "lanxi", { host: undefined, shell: browserShell, download: (...args) => downloads.push(args) }, when);
    expect(name).toBe("lanxi-20261206-0905.json");
    expect(downloads).toEqual([["lanxi-20261206-0905.json", text]]);
  });
});

describe("picking an import file", () => {
  test("opens the dialog for one JSON file and reads the chosen path", async () => {
    const { host, calls } = fakeHost({ "dialog.open": "C:\\备份\\lanxi-20261206-0930.json", read_text_file: "{}" });
    expect(await pickImportFile(host)).toEqual({ path: "C:\\备份\\lanxi-20261206-0930.json", name: "lanxi-20261206-0930.json", text: "{}" });
    expect(calls).toEqual([
      ["dialog.open", { filters: [{ name: "澄川札记 JSON", extensions: ["json"] }], multiple: false }],
      ["read_text_file", { path: "C:\\备份\\lanxi-20261206-0930.json" }],
    ]);
  });

  test.each([
    ["a cancel", null],
    ["a multiple answer", ["/a.json", "/b.json"]],
  ])("%s gives nothing", async (_name, answer) => {
    const { host, calls } = fakeHost({ "dialog.open": answer });
    expect(await pickImportFile(host)).toBeUndefined();
    expect(calls).toHaveLength(1);
  });

  test("outside the host it gives nothing; a failed read is raised", async () => {
    expect(await pickImportFile(undefined)).toBeUndefined();
    const { host } = fakeHost({ "dialog.open": "/a/b.json", read_text_file: () => Promise.reject(new Error("读取文件失败：没有权限")) });
    await expect(pickImportFile(host)).rejects.toThrow("读取文件失败：没有权限");
  });
});
