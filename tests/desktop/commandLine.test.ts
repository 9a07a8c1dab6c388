// The program's command line: the answers that end at once without a window, and
// a file named on it, which opens the import wizard, in the running window when
// there is one.
import { spawn, spawnSync } from "node:child_process";
import { mkdtempSync, readFileSync, writeFileSync } from "node:fs";
import { tmpdir } from "node:os";
import { join } from "node:path";
import { describe, expect, test } from "vitest";
import { invokeInPage, waitForText, waitForTextMatching, workspaceShown } from "./pageScripts";
import { automationBinary, startHost, userBinary } from "./webdriver";

const version = (JSON.parse(readFileSync("package.json", "utf8")) as { version: string }).version;

const usage = `用法：chengchuan-mingjian [选项] [文件.json]
澄川札记 v${version} —— 以术（数）为索引的记录与查证

给出一个 .json 文件时，打开导入向导读入这个文件；程序已经开着时，交给已经开着的窗口。

选项：
  --help      显示这段说明，然后退出
  --version   显示版本，然后退出
`;

describe("options that only answer", () => {
  // Without any display: an answer that tried to open a window could not give its status.
  const noDisplay = { ...process.env, DISPLAY: "", WAYLAND_DISPLAY: "", XDG_DATA_HOME: mkdtempSync(join(tmpdir(), "lanxi-cli-")) };
  test.each([
    [["--version"], 0, `澄川札记 v${version}\n`, ""],
    [["--help"], 0, usage, ""],
    [["notebook.json", "--help"], 0, usage, ""],
    [["--bogus"], 2, "", "chengchuan-mingjian：不认识的选项 “--bogus”。用 --help 查看用法。\n"],
    [["--version", "-x"], 2, "", "chengchuan-mingjian：不认识的选项 “-x”。用 --help 查看用法。\n"],
  ])("%j exits %i", (args, status, stdout, stderr) => {
    const run = spawnSync(userBinary, args, { env: noDisplay, encoding: "utf8", timeout: 10_000 });
    expect({ status: run.status, stdout: run.stdout, stderr: run.stderr }).toEqual({ status, stdout, stderr });
  });
});

/** A small notebook file for the wizard: two records, one of them refused. */
function notebookFile(folder: string, name = "notebook.json"): string {
  const path = join(folder, name);
  const records = [
    { content: "白鹭飞过河面", shu: 6, date: "2026-05-01" },
    { content: "", shu: 7 },
  ];
  writeFileSync(path, JSON.stringify({ format: "lanxi-kb", version: 1, exported_at: "2026-05-02T00:00:00Z", app_version: "v1.1.0", records }));
  return path;
}

/** The import overlay's report step: its file name once it shows one. */
const reportFileName = `const done = arguments[0];
  const started = Date.now();
  const look = () => {
    const subtitle = document.querySelector(".pc-import .import-subtitle");
    const title = document.querySelector(".pc-import .import-step-title")?.textContent;
    if (title === "检查结果" && subtitle) return done(subtitle.textContent);
    if (Date.now() - started > 15000) return done(null);
    setTimeout(look, 50);
  };
  look();`;

describe("a file named on the command line", () => {
  test("opens the import wizard on it, and the host reads that file and no other", async () => {
    const folder = mkdtempSync(join(tmpdir(), "lanxi-open-"));
    const file = notebookFile(folder);
    const host = await startHost({ args: [file] });
    try {
      expect(await host.run(reportFileName)).toBe("notebook.json");
      expect(await host.run(waitForTextMatching, ".pc-import .import-actions .button-primary", "导入")).toBe("导入 1 条记录");
      expect(await host.run(invokeInPage, "read_text_file", { path: file })).toEqual(["ok", readFileSync(file, "utf8")]);
      const sibling = join(folder, "other.json");
      writeFileSync(sibling, "{}");
      expect(await host.run(invokeInPage, "read_text_file", { path: sibling })).toEqual(["error", "读取文件失败：该路径不是刚在文件对话框中选定的文件"]);
      // Admitted for reading only, as an open dialog's answer is.
      expect(await host.run(invokeInPage, "write_text_file", { path: file, text: "x" })).toEqual(["error", expect.stringContaining("写入文件失败")]);
    } finally {
      await host.close();
    }
  });

  test("of a second start goes to the running window, relative to where it was started", async () => {
    const folder = mkdtempSync(join(tmpdir(), "lanxi-handover-"));
    notebookFile(folder, "交给窗口.json");
    const env = { LANXI_TEST_SINGLE_INSTANCE: "1" };
    const host = await startHost({ env });
    try {
      await host.run(workspaceShown);
      const second = spawn(automationBinary, ["交给窗口.json"], {
        cwd: folder,
        env: { ...process.env, ...env, XDG_DATA_HOME: host.dataHome, XDG_STATE_HOME: host.stateHome },
        stdio: "ignore",
      });
      expect(await new Promise((done) => second.on("exit", done))).toBe(0);
      expect(await host.run(reportFileName)).toBe("交给窗口.json");
      expect(await host.run(waitForText, ".pc-import .import-summary")).toBeTruthy();
    } finally {
      await host.close();
    }
  });

  test("of a second start while a record's drawer is open shows the wizard in the drawer's place, not under it", async () => {
    const folder = mkdtempSync(join(tmpdir(), "lanxi-handover-"));
    notebookFile(folder);
    const env = { LANXI_TEST_SINGLE_INSTANCE: "1" };
    const host = await startHost({ env });
    try {
      await host.run(workspaceShown);
      await host.run(`const done = arguments[0]; document.querySelector(".pc-content-button").click(); done(null);`);
      expect(await host.run(waitForText, ".pc-drawer-number")).toBeTruthy();
      const second = spawn(automationBinary, ["notebook.json"], {
        cwd: folder,
        env: { ...process.env, ...env, XDG_DATA_HOME: host.dataHome, XDG_STATE_HOME: host.stateHome },
        stdio: "ignore",
      });
      expect(await new Promise((done) => second.on("exit", done))).toBe(0);
      expect(await host.run(reportFileName)).toBe("notebook.json");
      const sheets = `arguments[0]([...document.querySelectorAll("[aria-modal=true]")].map((sheet) => sheet.querySelector("h2")?.textContent));`;
      expect(await host.run(sheets)).toEqual(["导入记录"]);
    } finally {
      await host.close();
    }
  });
});
