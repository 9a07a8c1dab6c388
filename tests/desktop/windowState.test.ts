// The window's size, place and maximised state between starts, under a window
// manager (openbox), as a user moves, resizes and closes it.
import type { ChildProcess } from "node:child_process";
import { execFileSync } from "node:child_process";
import { mkdirSync, mkdtempSync, readFileSync, writeFileSync } from "node:fs";
import { tmpdir } from "node:os";
import { dirname, join } from "node:path";
import { afterAll, beforeAll, describe, expect, test } from "vitest";
import { workspaceShown } from "./pageScripts";
import { type HostSession, startHost } from "./webdriver";
import { startWindowManager, stopProcess, waitFor, windowsTitled, xdotool } from "./windowSystem";

const TITLE = "澄川札记";
interface Rect {
  x: number;
  y: number;
  width: number;
  height: number;
}

const stateFileOf = (stateHome: string) => join(stateHome, "com.chengchuan.mingjian", "window-state.json");
const storedState = (stateHome: string) => JSON.parse(readFileSync(stateFileOf(stateHome), "utf8")) as Record<string, unknown>;

/**
 * Closes the window the way a user does, with the program's Ctrl+Q or the window
 * manager's Alt+F4 (its close button's action), and waits until it is gone.
 */
async function quitWithKeys(host: HostSession, keys = "ctrl+q"): Promise<void> {
  const [window] = await waitFor(() => windowsTitled(TITLE).length > 0 && windowsTitled(TITLE), "the window");
  xdotool("windowactivate", "--sync", window ?? "");
  xdotool("key", "--clearmodifiers", keys);
  await waitFor(() => windowsTitled(TITLE).length === 0, "the window to close");
  await host.close();
}

function maximizedOnScreen(): boolean {
  const [window] = windowsTitled(TITLE);
  const state = execFileSync("xprop", ["-id", window ?? "", "_NET_WM_STATE"], { encoding: "utf8" });
  return state.includes("_NET_WM_STATE_MAXIMIZED_VERT") && state.includes("_NET_WM_STATE_MAXIMIZED_HORZ");
}

describe("the window's state", () => {
  let manager: ChildProcess;
  beforeAll(async () => {
    manager = await startWindowManager();
  });
  afterAll(async () => {
    await stopProcess(manager);
  });

  test("size, place and maximised state come back on the next start", async () => {
    const homes = { stateHome: mkdtempSync(join(tmpdir(), "lanxi-state-")), dataHome: mkdtempSync(join(tmpdir(), "lanxi-data-")) };
    let host = await startHost(homes);
    await host.run(workspaceShown);
    expect(await host.command<Rect>("GET", "/window/rect")).toMatchObject({ width: 1280, height: 840 });
    const moved = { x: 120, y: 70, width: 1000, height: 700 };
    await host.command("POST", "/window/rect", moved);
    await quitWithKeys(host);
    expect(storedState(homes.stateHome)).toMatchObject({ ...moved, maximized: false });

    host = await startHost(homes);
    await host.run(workspaceShown);
    expect(await host.command<Rect>("GET", "/window/rect")).toEqual(moved);
    await host.command("POST", "/window/maximize", {});
    await waitFor(maximizedOnScreen, "the window maximised");
    await quitWithKeys(host, "alt+F4");
    // Maximised, it keeps the size it returns to.
    expect(storedState(homes.stateHome)).toMatchObject({ ...moved, maximized: true });

    host = await startHost(homes);
    try {
      await host.run(workspaceShown);
      await waitFor(maximizedOnScreen, "the window maximised again");
    } finally {
      await host.close();
    }
  });

  test.each([
    ["a damaged file", '{"width": 1000, ', [1280, 1280], [840, 840]],
    // The window manager's frame takes its share of the screen: a few pixels less than all of it.
    [
      "a size beyond the screen, placed off it",
      JSON.stringify({ width: 5000, height: 4000, x: -6000, y: 3000, maximized: false, pageColour: "#ffffff" }),
      [1560, 1600],
      [940, 1000],
    ],
  ])("%s starts on the screen at a size it can show", async (_name, text, widths, heights) => {
    const stateHome = mkdtempSync(join(tmpdir(), "lanxi-state-"));
    mkdirSync(dirname(stateFileOf(stateHome)));
    writeFileSync(stateFileOf(stateHome), text);
    const host = await startHost({ stateHome });
    try {
      await host.run(workspaceShown);
      const rect = await host.command<Rect>("GET", "/window/rect");
      expect(rect.width).toBeGreaterThanOrEqual(widths[0] ?? 0);
      expect(rect.width).toBeLessThanOrEqual(widths[1] ?? 0);
      expect(rect.height).toBeGreaterThanOrEqual(heights[0] ?? 0);
      expect(rect.height).toBeLessThanOrEqual(heights[1] ?? 0);
      expect(rect.x).toBeGreaterThanOrEqual(0);
      expect(rect.y).toBeGreaterThanOrEqual(0);
      expect(rect.x + rect.width).toBeLessThanOrEqual(1600);
      expect(rect.y + rect.height).toBeLessThanOrEqual(1000);
      // Read as the default, a damaged file is replaced at once.
      expect(storedState(stateHome)).toHaveProperty("pageColour");
    } finally {
      await host.close();
    }
  });
});
