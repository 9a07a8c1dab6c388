/**
 * The X window system as the desktop suite sees it: windows found by title or
 * process, their properties, real pointer and key input through xdotool (XTest),
 * a window manager for what only one does, and the suite's helper programs.
 */
import { type ChildProcess, execFileSync, spawn } from "node:child_process";
import { readFileSync } from "node:fs";
import { join } from "node:path";
import { inflateSync } from "node:zlib";
import { hostBuild } from "./webdriver";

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

/** The images of a window's _NET_WM_ICON: each its size and its ARGB pixels. */
export function windowIcons(window: string): { width: number; height: number; pixels: number[] }[] {
  const output = execFileSync("xprop", ["-id", window, "-notype", "-f", "_NET_WM_ICON", "32c", " $0+", "_NET_WM_ICON"], { encoding: "utf8" });
  const values = (output.split(" ").slice(1).join(" ").match(/\d+/g) ?? []).map(Number);
  const icons = [];
  for (let at = 0; at + 2 <= values.length;) {
    const [width = 0, height = 0] = values.slice(at, at + 2);
    icons.push({ width, height, pixels: values.slice(at + 2, at + 2 + width * height) });
    at += 2 + width * height;
  }
  return icons;
}

/** An 8-bit RGBA PNG's pixels as ARGB numbers, as _NET_WM_ICON holds them. */
export function pngPixels(file: string): number[] {
  const png = readFileSync(file);
  const width = png.readUInt32BE(16);
  const chunks: Buffer[] = [];
  for (let at = 8; at < png.length;) {
    const length = png.readUInt32BE(at);
    if (png.toString("latin1", at + 4, at + 8) === "IDAT") chunks.push(png.subarray(at + 8, at + 8 + length));
    at += 12 + length;
  }
  const raw = inflateSync(Buffer.concat(chunks));
  const stride = width * 4;
  const rows: Buffer[] = [];
  for (let at = 0; at < raw.length; at += stride + 1) {
    const filter = raw[at] ?? 0;
    const row = Buffer.from(raw.subarray(at + 1, at + 1 + stride));
    const above = rows.at(-1) ?? Buffer.alloc(stride);
    for (let i = 0; i < stride; i++) {
      const left = i >= 4 ? (row[i - 4] ?? 0) : 0;
      const up = above[i] ?? 0;
      const upLeft = i >= 4 ? (above[i - 4] ?? 0) : 0;
      const paeth = () => {
        const guess = left + up - upLeft;
        const [a, b, c] = [Math.abs(guess - left), Math.abs(guess - up), Math.abs(guess - upLeft)];
        return a <= b && a <= c ? left : b <= c ? up : upLeft;
      };
      const predictor = [0, left, up, (left + up) >> 1, paeth()][filter] ?? 0;
      row[i] = ((row[i] ?? 0) + predictor) & 0xff;
    }
    rows.push(row);
  }
  const pixels: number[] = [];
  for (const row of rows) {
    for (let i = 0; i < stride; i += 4) {
      pixels.push((((row[i + 3] ?? 0) << 24) | ((row[i] ?? 0) << 16) | ((row[i + 1] ?? 0) << 8) | (row[i + 2] ?? 0)) >>> 0);
    }
  }
  return pixels;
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
