// The host as the desktop sees it: its icon, its first frames, its context menu
// and files dropped on it from another program, through the X server itself.
import { spawn } from "node:child_process";
import { mkdirSync, mkdtempSync, readFileSync, writeFileSync } from "node:fs";
import { tmpdir } from "node:os";
import { dirname, join } from "node:path";
import { afterAll, beforeAll, describe, expect, test } from "vitest";
import { waitForText, waitForTextMatching, workspaceShown } from "./pageScripts";
import { type HostSession, startHost, userBinary } from "./webdriver";
import { pngPixels, windowIcons } from "../fixtures/windowIcons";
import { dragSource, frameProbe, waitFor, windowGeometry, windowsTitled, xdotool } from "./windowSystem";

const TITLE = "澄川札记";

describe("the window's icon", () => {
  test("is the program's own in every size it ships, not the toolkit's placeholder", async () => {
    const host = await startHost();
    try {
      await host.run(workspaceShown);
      const [window] = await waitFor(() => windowsTitled(TITLE).length > 0 && windowsTitled(TITLE), "the window");
      const icons = windowIcons(window ?? "");
      expect(icons.map(({ width, height }) => `${width}x${height}`)).toEqual(["32x32", "128x128", "256x256"]);
      expect(icons[0]?.pixels).toEqual(pngPixels("host/icons/32x32.png"));
    } finally {
      await host.close();
    }
  });
});

/** The frames the window shows from the moment it is mapped, as mean colours. */
async function firstFrames(env: NodeJS.ProcessEnv): Promise<[number, number, number][]> {
  const probe = spawn(frameProbe, [TITLE, "1500"], { stdio: ["ignore", "pipe", "ignore"] });
  let output = "";
  probe.stdout.on("data", (chunk: Buffer) => (output += chunk.toString()));
  const host = spawn(userBinary, [], { env, stdio: "ignore" });
  await new Promise((done) => probe.on("exit", done));
  host.kill();
  await new Promise((done) => host.on("exit", done));
  return output
    .split("\n")
    .filter((line) => line.startsWith("frame "))
    .map((line) => line.split(" ").slice(2).map(Number) as [number, number, number]);
}

describe("the first frames", () => {
  // The page colours of the four themes (--bg).
  test.each([
    ["shouhui", [255, 255, 255]],
    ["jin", [0x0b, 0x09, 0x08]],
    ["zhi", [0xea, 0xe2, 0xd2]],
    ["pu", [0x08, 0x0e, 0x17]],
  ])("of a start in %s are in its page colour from the first", async (theme, colour) => {
    // The last start was in another colour: the page must set its own.
    const stateHome = mkdtempSync(join(tmpdir(), "lanxi-state-"));
    const stateFile = join(stateHome, "com.chengchuan.mingjian", "window-state.json");
    mkdirSync(dirname(stateFile));
    const other = theme === "shouhui" ? "#080e17" : "#ffffff";
    writeFileSync(stateFile, JSON.stringify({ width: 1280, height: 840, maximized: false, pageColour: other }));
    const host = await startHost({ stateHome });
    try {
      await host.run(workspaceShown);
      await host.run(
        `const [theme, done] = arguments;
        localStorage.setItem("lanxi.settings", JSON.stringify({ theme, size: "normal" }));
        document.documentElement.setAttribute("data-theme", theme);
        done(null);`,
        theme,
      );
      const hex = "#" + colour.map((part) => part.toString(16).padStart(2, "0")).join("");
      const stored = () => (JSON.parse(readFileSync(stateFile, "utf8")) as { pageColour: string }).pageColour;
      await waitFor(() => stored() === hex, `the page colour ${hex} in the state file`);
    } finally {
      await host.close();
    }
    const frames = await firstFrames({ ...process.env, XDG_DATA_HOME: host.dataHome, XDG_STATE_HOME: host.stateHome, WEBKIT_DISABLE_DMABUF_RENDERER: "1" });
    console.log(`first frames in ${theme}: ${frames.map((frame) => frame.join(",")).join(" → ")}`);
    expect(frames.length).toBeGreaterThan(1);
    const [first] = frames;
    for (const [index, part] of (first ?? []).entries()) expect(Math.abs(part - (colour[index] ?? 0))).toBeLessThanOrEqual(2);
    // The page itself draws text and controls over its colour, which moves the mean a little, never to white.
    for (const frame of frames) {
      for (const [index, part] of frame.entries()) expect(Math.abs(part - (colour[index] ?? 0)), frame.join(",")).toBeLessThan(40);
    }
  });
});

/** Where on the screen the middle of the page's element is. */
async function screenPoint(host: HostSession, selector: string): Promise<[string, string]> {
  const [window] = windowsTitled(TITLE);
  const origin = windowGeometry(window ?? "");
  const [x, y] = await host.run<[number, number]>(
    `const [selector, done] = arguments;
     const box = document.querySelector(selector).getBoundingClientRect();
     done([box.left + box.width / 2, box.top + box.height / 2]);`,
    selector,
  );
  return [String(Math.round(origin.x + x)), String(Math.round(origin.y + y))];
}

describe("the context menu", () => {
  let host: HostSession;
  const log = join(mkdtempSync(join(tmpdir(), "lanxi-menu-")), "menus.txt");
  beforeAll(async () => {
    writeFileSync(log, "");
    host = await startHost({ env: { LANXI_TEST_CONTEXT_MENU_LOG: log } });
    await host.run(workspaceShown);
  });
  afterAll(async () => {
    await host?.close();
  });

  /** Right-clicks the element with the real pointer and answers the menu the host made for it. */
  async function menuOver(selector: string): Promise<string> {
    const before = readFileSync(log, "utf8").split("\n").length;
    xdotool("mousemove", ...(await screenPoint(host, selector)), "click", "3");
    const lines = await waitFor(() => {
      const now = readFileSync(log, "utf8").split("\n");
      return now.length > before && now;
    }, "the context menu");
    xdotool("key", "Escape");
    return lines.at(-2) ?? "";
  }

  test("offers nothing where there is nothing to edit or copy", async () => {
    expect(await menuOver(".pc-data .page-title, .pc-data h1")).toBe("");
  });

  test("offers 复制 over selected text", async () => {
    await host.run(`const done = arguments[0];
      getSelection().selectAllChildren(document.querySelector(".pc-data .page-title, .pc-data h1"));
      done(null);`);
    expect(await menuOver(".pc-data .page-title, .pc-data h1")).toBe("复制");
  });

  test("offers the editing items in a text field, those that cannot act now disabled", async () => {
    await host.run(`const done = arguments[0];
      getSelection().removeAllRanges();
      [...document.querySelectorAll("button")].find((button) => button.textContent.trim() === "新增记录").click();
      done(null);`);
    expect(await host.run(waitForText, "[role=dialog] textarea, [role=dialog] h2")).toBeTruthy();
    expect(await menuOver("[role=dialog] textarea")).toBe("[剪切] [复制] 粘贴 全选");
    await host.run(`const done = arguments[0];
      const field = document.querySelector("[role=dialog] textarea");
      field.focus();
      field.value = "白鹭";
      field.select();
      done(null);`);
    expect(await menuOver("[role=dialog] textarea")).toBe("剪切 复制 粘贴 全选");
  });

  test("its items do their work: 剪切 and then 粘贴 through the real clipboard", async () => {
    const value = `arguments[0](document.querySelector("[role=dialog] textarea").value)`;
    const choose = async (position: number) => {
      xdotool("mousemove", ...(await screenPoint(host, "[role=dialog] textarea")), "click", "3");
      await new Promise((wait) => setTimeout(wait, 300));
      xdotool("key", ...Array<string>(position).fill("Down"), "Return");
      await new Promise((wait) => setTimeout(wait, 300));
    };
    await host.run(`const done = arguments[0]; document.querySelector("[role=dialog] textarea").select(); done(null);`);
    await choose(1);
    expect(await host.run(value)).toBe("");
    await choose(3);
    expect(await host.run(value)).toBe("白鹭");
  });
});

describe("a file dragged from another program", () => {
  let host: HostSession;
  beforeAll(async () => {
    host = await startHost();
    await host.run(workspaceShown);
  });
  afterAll(async () => {
    await host?.close();
  });

  /** Drags the file from the helper's window onto the host's with the real pointer; answers the helper's outcome. */
  async function drag(file: string): Promise<string> {
    const source = spawn(dragSource, ["1350", "100", file], { stdio: ["ignore", "pipe", "ignore"] });
    let output = "";
    source.stdout.on("data", (chunk: Buffer) => (output += chunk.toString()));
    try {
      await waitFor(() => output.includes("ready"), "the drag source");
      const [from] = await waitFor(() => windowsTitled("拖放来源").length > 0 && windowsTitled("拖放来源"), "the drag source's window");
      const start = windowGeometry(from ?? "");
      const [x, y] = [start.x + 100, start.y + 60];
      xdotool("mousemove", String(x), String(y), "mousedown", "1");
      // In steps, as a hand moves: the toolkit starts a drag once the pointer has moved far enough.
      for (let step = 1; step <= 12; step++) {
        xdotool("mousemove", String(Math.round(x + ((640 - x) * step) / 12)), String(Math.round(y + ((420 - y) * step) / 12)));
        await new Promise((wait) => setTimeout(wait, 40));
      }
      await new Promise((wait) => setTimeout(wait, 200));
      xdotool("mouseup", "1");
      await waitFor(() => /dropped|refused/.test(output), "the end of the drag");
      return output.includes("dropped") ? "dropped" : "refused";
    } finally {
      source.kill();
    }
  }

  test("a .json file opens the import wizard on it", async () => {
    const file = join(mkdtempSync(join(tmpdir(), "lanxi-drop-")), "拖进来的.JSON");
    writeFileSync(
      file,
      JSON.stringify({ format: "lanxi-kb", version: 1, exported_at: "2026-05-02T00:00:00Z", app_version: "v1.1.0", records: [{ content: "拖放", shu: 9 }] }),
    );
    expect(await drag(file)).toBe("dropped");
    expect(await host.run(waitForTextMatching, ".pc-import .import-subtitle", "拖进来的")).toBe("拖进来的.JSON");
    expect(await host.run(waitForText, ".pc-import .import-actions .button-primary")).toBe("导入 1 条记录");
  });

  test("any other file is refused and opens nothing", async () => {
    await host.run(`const done = arguments[0]; document.querySelector(".pc-import")?.closest("[role=dialog]")?.querySelector("button")?.click(); done(null);`);
    const file = join(mkdtempSync(join(tmpdir(), "lanxi-drop-")), "notes.txt");
    writeFileSync(file, "{}");
    expect(await drag(file)).toBe("refused");
    expect(await host.run(`arguments[0](document.querySelectorAll(".pc-import").length)`)).toBe(0);
  });
});
