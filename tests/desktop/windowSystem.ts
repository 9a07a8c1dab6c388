/**
 * The X window system as the desktop suite sees it: windows found by title or
 * process, their properties, real pointer and key input through xdotool (XTest),
 * a window manager for what only one does, and the suite's helper programs.
 */
import { type ChildProcess, execFileSync, spawn } from "node:child_process";
import { join } from "node:path";
import { workspaceShown } from "./pageScripts";
import { type HostSession, hostBuild } from "./webdriver";

export const frameProbe = join(hostBuild, "tests", "frame_probe");
export const dragSource = join(hostBuild, "tests", "drag_source");

export function xdotool(...args: string[]): string {
  return execFileSync("xdotool", args, { encoding: "utf8" }).trim();
}

/** The visible windows whose title is exactly `title` (of one process, when given). */
export function windowsTitled(title: string, pid?: number): string[] {
  const args = ["search", "--onlyvisible", ...(pid === undefined ? [] : ["--pid", String(pid)]), "--name", `^${title}$`];
  try {
    return xdotool(...args)
      .split("\n")
      .filter(Boolean);
  } catch {
    return []; // xdotool exits 1 when nothing matches
  }
}

export async function waitFor<T>(find: () => T | undefined | false, what: string, ms = 20_000): Promise<T> {
  const until = Date.now() + ms;
  for (;;) {
    const found = find();
    if (found) return found;
    if (Date.now() > until) throw new Error(`timed out waiting for ${what}`);
    await new Promise((wait) => setTimeout(wait, 50));
  }
}

/**
 * Gives the program's window the keyboard focus and waits until the page has it: the X
 * focus comes at once, the toolkit hands it to the page a moment later, and a key before
 * that is lost. Answers the window.
 */
export async function focusWindow(host: HostSession): Promise<string> {
  await host.run(workspaceShown);
  const [window] = await waitFor(() => windowsTitled("澄川札记").length > 0 && windowsTitled("澄川札记"), "the window");
  xdotool("windowfocus", "--sync", window ?? "");
  const focused = await host.run<boolean>(`const done = arguments[0];
    const started = Date.now();
    const look = () => (document.hasFocus() || Date.now() - started > 15000 ? done(document.hasFocus()) : setTimeout(look, 20));
    look();`);
  if (!focused) throw new Error("the page did not get the keyboard focus");
  return window ?? "";
}

/** The window's place and size on the screen, as xwininfo reports them. */
export function windowGeometry(window: string): { x: number; y: number; width: number; height: number } {
  const info = execFileSync("xwininfo", ["-id", window], { encoding: "utf8" });
  const read = (label: string) => Number(new RegExp(`${label}:\\s+(-?\\d+)`).exec(info)?.[1] ?? NaN);
  return { x: read("Absolute upper-left X"), y: read("Absolute upper-left Y"), width: read("Width"), height: read("Height") };
}

/** Starts openbox on the suite's display and waits until it manages windows; stop it with stopProcess. */
export async function startWindowManager(): Promise<ChildProcess> {
  const manager = spawn("openbox", ["--sm-disable"], { stdio: "ignore" });
  await waitFor(() => {
    try {
      return execFileSync("xprop", ["-root", "_NET_SUPPORTING_WM_CHECK"], { encoding: "utf8" }).includes("window id");
    } catch {
      return false;
    }
  }, "the window manager");
  return manager;
}

export async function stopProcess(child: ChildProcess): Promise<void> {
  if (child.exitCode !== null || child.signalCode !== null) return;
  const gone = new Promise((done) => child.once("exit", done));
  child.kill();
  await gone;
}
