// What the host refuses: names it cannot hand to the page, callers that are not its
// own page, command names that only begin like a command, and a second process on
// the same data folder.
import { execFileSync, spawn } from "node:child_process";
import { mkdtempSync, readFileSync, readdirSync, writeFileSync } from "node:fs";
import { tmpdir } from "node:os";
import { join } from "node:path";
import { afterAll, beforeAll, describe, expect, test } from "vitest";
import { invokeInPage, workspaceShown } from "./pageScripts";
import { automationBinary, type HostSession, startHost } from "./webdriver";
import { windowIcons } from "../fixtures/windowIcons";
import { waitFor, windowsTitled } from "./windowSystem";

const dataDir = (session: HostSession) => join(session.dataHome, "com.chengchuan.mingjian");

/** Posts straight to the message handler, as any frame's script could: ["ok", answer] or ["error", message]. */
const postDirectly = `const [message, done] = arguments;
  if (!window.webkit?.messageHandlers?.lanxiHost) return done(["no handler"]);
  window.webkit.messageHandlers.lanxiHost.postMessage(message).then(
    (answer) => done(["ok", answer]),
    (error) => done(["error", String(error?.message ?? error)]));`;

describe("file names that are not UTF-8", () => {
  test("are refused with a message, in both dialog forms, never answered as a cancel", async () => {
    const folder = mkdtempSync(join(tmpdir(), "lanxi-names-"));
    const name = Buffer.concat([Buffer.from(join(folder, "导出-")), Buffer.from([0xff, 0xfe]), Buffer.from(".json")]);
    writeFileSync(name, "{}");
    const host = await startHost({ dialogPathBytes: name });
    try {
      for (const multiple of [true, false]) {
        const [outcome, message] = await host.run<[string, string]>(invokeInPage, "dialog.open", { multiple });
        expect(outcome, `multiple: ${multiple}`).toBe("error");
        expect(message).toMatch(/^文件名「.*导出-.*\.json」不是有效的 UTF-8 文字，请先给文件改名。$/);
      }
    } finally {
      await host.close();
    }
  });

  test("in a legacy encoding reach the page in their UTF-8 form, which the file commands take back", async () => {
    const folder = mkdtempSync(join(tmpdir(), "lanxi-names-"));
    const latin1 = Buffer.concat([Buffer.from(join(folder, "caf")), Buffer.from([0xe9]), Buffer.from(".json")]);
    writeFileSync(latin1, '{"旧":1}');
    const host = await startHost({ dialogPathBytes: latin1, env: { G_FILENAME_ENCODING: "ISO-8859-1" } });
    try {
      const shown = join(folder, "café.json");
      expect(await host.run(invokeInPage, "dialog.open", { multiple: true })).toEqual(["ok", [shown]]);
      expect(await host.run(invokeInPage, "dialog.open", {})).toEqual(["ok", shown]);
      expect(await host.run(invokeInPage, "read_text_file", { path: shown })).toEqual(["ok", '{"旧":1}']);
    } finally {
      await host.close();
    }
  });
});

describe("callers and command names", () => {
  let host: HostSession;
  beforeAll(async () => {
    host = await startHost();
    await host.run(workspaceShown);
  });
  afterAll(async () => {
    await host?.close();
  });

  test("the page's policy lets no frame load", async () => {
    const policy = await host.run<string>(
      `const done = arguments[0];
       fetch("/index.html").then((response) => done(response.headers.get("content-security-policy") ?? ""));`,
    );
    expect(policy).toContain("frame-src 'none'");
    expect(policy).toContain("child-src 'none'");
  });

  test("a sandboxed frame's message is refused and changes nothing", async () => {
    expect(await host.run(invokeInPage, "save_store", { json: '["page"]' })).toEqual(["ok", null]);
    await host.run(`const done = arguments[0];
      const frame = document.createElement("iframe");
      frame.setAttribute("sandbox", "allow-scripts");
      frame.addEventListener("load", () => done(null), { once: true });
      document.body.append(frame);`);
    await host.frame(0);
    try {
      const [outcome, message] = await host.run<[string, string?]>(postDirectly, { command: "save_store", args: { json: '["frame"]' } });
      expect(outcome).toBe("error");
      expect(message).toBe("拒绝调用：消息不是来自本程序的主页面");
    } finally {
      await host.frame(null);
    }
    expect(readFileSync(join(dataDir(host), "store.json"), "utf8")).toBe('["page"]');
    expect(await host.run(postDirectly, { command: "load_store", args: {} })).toEqual(["error", "拒绝调用：消息不是来自本程序的主页面"]);
  });

  test("a command name is matched whole, past an embedded NUL", async () => {
    expect(await host.run(invokeInPage, "save_store", { json: '["before"]' })).toEqual(["ok", null]);
    expect(await host.run(invokeInPage, "save_store\u0000junk", { json: '["after"]' })).toEqual(["error", '未知的命令："save_store\\u0000junk"']);
    expect(readFileSync(join(dataDir(host), "store.json"), "utf8")).toBe('["before"]');
  });
});

/** The data folder's own entries with their sizes and change times (the web view's folder, which the first copy's page uses, aside). */
function snapshot(folder: string): string[] {
  return execFileSync("find", [folder, "-maxdepth", "1", "-printf", "%P %s %C@\\n"], { encoding: "utf8" }).split("\n").sort();
}

test("a second process on the same data folder says so and ends, touching nothing", async () => {
  const host = await startHost();
  try {
    await host.run(workspaceShown);
    expect(await host.run(invokeInPage, "save_store", { json: '["first"]' })).toEqual(["ok", null]);
    const before = snapshot(dataDir(host));
    // The test build is not unique on the session bus, as a copy without a shared bus would be.
    const second = spawn(automationBinary, [], {
      env: { ...process.env, XDG_DATA_HOME: host.dataHome, WEBKIT_DISABLE_DMABUF_RENDERER: "1" },
      stdio: ["ignore", "ignore", "pipe"],
    });
    let stderr = "";
    second.stderr?.on("data", (chunk: Buffer) => (stderr += chunk.toString()));
    const message = "澄川札记已经在运行，正在使用这份数据。请回到已打开的窗口。";
    const until = Date.now() + 15_000;
    while (!stderr.includes(message) && second.exitCode === null && Date.now() < until) await new Promise((wait) => setTimeout(wait, 100));
    expect(stderr).toContain(message);
    // The message box stays until the user closes it, with the program's icon like its window.
    expect(second.exitCode).toBeNull();
    const [box] = await waitFor(() => windowsTitled("澄川札记", second.pid).length > 0 && windowsTitled("澄川札记", second.pid), "the message box");
    expect(windowIcons(box ?? "").map(({ width }) => width)).toEqual([32, 128, 256]);
    second.kill();
    await new Promise((done) => second.on("exit", done));
    expect(snapshot(dataDir(host))).toEqual(before);
    expect(readdirSync(dataDir(host))).not.toContain("store.json.tmp");
    expect(await host.run(invokeInPage, "load_store", {})).toEqual(["ok", '["first"]']);
  } finally {
    await host.close();
  }
});
