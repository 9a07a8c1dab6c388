import { execFileSync, spawn } from "node:child_process";
import { mkdtempSync, readFileSync, rmSync } from "node:fs";
import { tmpdir } from "node:os";
import { join } from "node:path";
import { afterAll, beforeAll, describe, expect, test } from "vitest";
import { type HostSession, startHost, userBinary } from "./webdriver";

const storeFile = (session: HostSession, name = "store.json") => join(session.dataHome, "com.chengchuan.mingjian", name);

/** Calls a bridge command in the page: ["ok", answer] or ["error", isError, message]. */
const invoke = `const [command, args, done] = arguments;
  window.lanxiHost.invoke(command, args).then(
    (answer) => done(["ok", answer]),
    (error) => done(["error", error instanceof Error, error instanceof Error ? error.message : String(error)]));`;

describe("the desktop host", () => {
  let host: HostSession;
  beforeAll(async () => {
    host = await startHost();
  });
  afterAll(async () => {
    await host?.close();
  });

  test("serves the start page from the embedded files with its security policy", async () => {
    const page = await host.run<{ url: string; title: string; bridge: string; type: string | null; policy: string | null }>(
      `const done = arguments[0];
       fetch("/some/unknown/path").then((response) => done({
         url: location.href, title: document.title, bridge: typeof window.lanxiHost?.invoke,
         type: response.headers.get("content-type"), policy: response.headers.get("content-security-policy") }));`,
    );
    // The interface adds its own fragment ("#/pc") on a desktop start.
    expect(page.url.split("#")[0]).toBe("lanxi://app/index.html");
    expect(page.title).toBe("澄川札记");
    expect(page.bridge).toBe("function");
    expect(page.type).toBe("text/html; charset=utf-8");
    expect(page.policy).toContain("script-src 'self'");
    expect(page.policy).not.toContain("unsafe-inline");
  });

  test("the policy admits exactly the start page's inline script and style", async () => {
    const missing = await host.run<string[]>(
      `const done = arguments[0];
       (async () => {
         const response = await fetch("/index.html");
         const policy = response.headers.get("content-security-policy") ?? "";
         const page = new DOMParser().parseFromString(await response.text(), "text/html");
         const inline = [...page.querySelectorAll("script:not([src]), style")].map((element) => element.textContent ?? "");
         const missing = [];
         for (const text of inline) {
           const digest = await crypto.subtle.digest("SHA-256", new TextEncoder().encode(text));
           const hash = "'sha256-" + btoa(String.fromCharCode(...new Uint8Array(digest))) + "'";
           if (!policy.includes(hash)) missing.push(text.slice(0, 40));
         }
         return inline.length === 0 ? ["no inline elements"] : missing;
       })().then(done, (error) => done([String(error)]));`,
    );
    expect(missing).toEqual([]);
  });

  test("the window refuses to leave the interface, so no other page gets the bridge", async () => {
    const after = await host.run<{ url: string; bridge: string }>(
      `const done = arguments[0];
       location.href = "https://example.org/";
       setTimeout(() => done({ url: location.href, bridge: typeof window.lanxiHost }), 500);`,
    );
    expect(after.url.split("#")[0]).toBe("lanxi://app/index.html");
    expect(after.bridge).toBe("object");
  });

  test("the page's font stacks name only families installed here", async () => {
    const stacks = await host.run<{ song: string; kai: string; sans: string }>(
      `const style = getComputedStyle(document.documentElement);
       arguments[0]({ song: style.getPropertyValue("--font-song"), kai: style.getPropertyValue("--font-kai"),
         sans: style.getPropertyValue("--font-sans") });`,
    );
    const installed = new Set(
      execFileSync("fc-list", [":", "family"], { encoding: "utf8" })
        .split(/[\n,]/)
        .map((name) => name.trim()),
    );
    for (const [role, stack] of Object.entries(stacks)) {
      const named = [...stack.matchAll(/"([^"]+)"/g)].map((match) => match[1] ?? "");
      expect(
        named.filter((family) => !installed.has(family)),
        role,
      ).toEqual([]);
    }
    // The Chinese faces stay in front where this system has them.
    if (installed.has("Noto Sans CJK SC")) expect(stacks.sans).toMatch(/^\s*"Noto Sans CJK SC"/);
    // Without a brush face installed, kai falls back to the song stack.
    expect(stacks.kai.trim().endsWith(stacks.song.trim())).toBe(true);
  });

  test("answers null for a store file that does not exist", async () => {
    // The interface may already have written its first document; the host's
    // answer for a missing file is what a first start sees.
    rmSync(storeFile(host), { force: true });
    rmSync(storeFile(host, "store.json.bak"), { force: true });
    expect(await host.run(invoke, "load_store", {})).toEqual(["ok", null]);
    expect(await host.run(invoke, "load_store_backup", {})).toEqual(["ok", null]);
  });

  test("a save through the bridge lands in the data file byte for byte", async () => {
    const first = '{"format":"lanxi-store","version":1,"records":[]}';
    const second = '{\n  "records": [{"content": "两只白鹭鸟飞向 6 位 🐦\\u0000"}]\n}\n';
    expect(await host.run(invoke, "save_store", { json: first })).toEqual(["ok", null]);
    expect(await host.run(invoke, "save_store", { json: second })).toEqual(["ok", null]);
    expect(readFileSync(storeFile(host), "utf8")).toBe(second);
    expect(readFileSync(storeFile(host, "store.json.bak"), "utf8")).toBe(first);
    expect(await host.run(invoke, "load_store", {})).toEqual(["ok", second]);
  });

  test("a failed command rejects with the plain message text", async () => {
    expect(await host.run(invoke, "save_store", { json: "{" })).toEqual(["error", true, "拒绝保存非法 JSON：第 1 行第 2 列：意外的文本结尾"]);
    expect(await host.run(invoke, "format_disk", {})).toEqual(["error", true, "未知的命令：format_disk"]);
    expect(
      await host.run(`const done = arguments[0];
        window.webkit.messageHandlers.lanxiHost.postMessage(42).then(done, (error) => done(String(error)));`),
    ).toContain("无效的调用");
    expect(await host.run(invoke, "read_text_file", { path: "/etc/hostname" })).toEqual(["error", true, "读取文件失败：该路径不是刚在文件对话框中选定的文件"]);
    expect(await host.run(invoke, "http.fetch", { method: "GET", url: "https://example.org/" })).toEqual([
      "error",
      true,
      "不允许访问该地址：https://example.org/",
    ]);
  });
});

/** Top-level windows titled 澄川札记 at the window size the host opens with. */
function mainWindows(): number {
  const tree = execFileSync("xwininfo", ["-root", "-tree"], { encoding: "utf8" });
  return tree.split("\n").filter((line) => line.includes('"澄川札记"') && line.includes("1280x840")).length;
}

/** Whether the running copy owns the application's name on the session bus. */
function registeredOnBus(): boolean {
  const answer = execFileSync(
    "gdbus",
    [
      "call",
      "--session",
      "--dest",
      "org.freedesktop.DBus",
      "--object-path",
      "/org/freedesktop/DBus",
      "--method",
      "org.freedesktop.DBus.NameHasOwner",
      "com.chengchuan.mingjian",
    ],
    { encoding: "utf8" },
  );
  return answer.includes("true");
}

async function waitFor(check: () => boolean, what: string, ms = 20_000): Promise<void> {
  const until = Date.now() + ms;
  while (!check()) {
    if (Date.now() > until) throw new Error(`timed out waiting for ${what}`);
    await new Promise((wait) => setTimeout(wait, 100));
  }
}

test("a second start hands over and leaves no window and no process behind", async () => {
  const env = { ...process.env, XDG_DATA_HOME: mkdtempSync(join(tmpdir(), "lanxi-single-")), XDG_STATE_HOME: mkdtempSync(join(tmpdir(), "lanxi-state-")) };
  const first = spawn(userBinary, [], { env, stdio: "ignore" });
  try {
    const windowsBefore = mainWindows();
    await waitFor(registeredOnBus, "the first copy on the session bus");
    await waitFor(() => mainWindows() === windowsBefore + 1, "the first window");
    const second = spawn(userBinary, [], { env, stdio: "ignore" });
    const exitCode = await new Promise<number | null>((done) => second.on("exit", done));
    expect(exitCode).toBe(0);
    expect(mainWindows()).toBe(windowsBefore + 1);
    expect(first.exitCode).toBeNull();
  } finally {
    first.kill();
  }
});
