/**
 * Just enough of the W3C WebDriver protocol to drive the desktop host through
 * WebKitWebDriver: one driver process and one session per test file, each with a
 * fresh data directory.
 */
import { type ChildProcess, execFileSync, spawn } from "node:child_process";
import { mkdtempSync } from "node:fs";
import { createServer } from "node:net";
import { tmpdir } from "node:os";
import { join, resolve } from "node:path";

export const hostBuild = resolve(process.env.LANXI_HOST_BUILD ?? "build/host/host");
export const automationBinary = join(hostBuild, "chengchuan-mingjian-automation");
export const userBinary = join(hostBuild, "chengchuan-mingjian");

async function freePort(): Promise<number> {
  return new Promise((done, failed) => {
    const server = createServer();
    server.once("error", failed);
    server.listen(0, "127.0.0.1", () => {
      const address = server.address();
      server.close(() => done(typeof address === "object" && address ? address.port : 0));
    });
  });
}

async function request(url: string, method: string, body?: unknown): Promise<unknown> {
  const response = await fetch(url, {
    method,
    headers: { "content-type": "application/json" },
    body: body === undefined ? undefined : JSON.stringify(body),
  });
  const answer = (await response.json()) as { value: unknown };
  if (!response.ok) throw new Error(`WebDriver ${method} ${url}: ${JSON.stringify(answer.value)}`);
  return answer.value;
}

/** The processes the driver started (the host it drives). */
function childrenOf(pid: number | undefined): number[] {
  if (pid === undefined) return [];
  try {
    return execFileSync("pgrep", ["-P", String(pid)], { encoding: "utf8" })
      .split("\n")
      .filter(Boolean)
      .map(Number);
  } catch {
    return []; // pgrep exits 1 when there are none
  }
}

/** The process and all of its descendants. */
function treeOf(pid: number): number[] {
  return [pid, ...childrenOf(pid).flatMap(treeOf)];
}

function alive(pid: number): boolean {
  try {
    process.kill(pid, 0);
    return true;
  } catch {
    return false;
  }
}

/** Waits until the processes are gone; answers whether they were within `ms`. */
export async function gone(pids: number[], ms: number): Promise<boolean> {
  const until = Date.now() + ms;
  while (pids.some(alive)) {
    if (Date.now() > until) return false;
    await new Promise((wait) => setTimeout(wait, 50));
  }
  return true;
}

/** Ends the processes and waits until they are gone, so no window outlives its test. */
async function endProcesses(pids: number[]): Promise<void> {
  const until = Date.now() + 5000;
  while (pids.some(alive)) {
    const signal = Date.now() > until ? "SIGKILL" : "SIGTERM";
    for (const pid of pids.filter(alive)) process.kill(pid, signal);
    await new Promise((wait) => setTimeout(wait, 50));
  }
}

export interface HostSession {
  /** The data home (XDG_DATA_HOME) the host runs with. */
  dataHome: string;
  /** The state home (XDG_STATE_HOME) the host keeps its window's state in. */
  stateHome: string;
  /** Runs an async script: the page calls `done(value)` (the last argument) to answer. */
  run<T>(script: string, ...args: unknown[]): Promise<T>;
  /** Sets the window's outer size. */
  resize(width: number, height: number): Promise<void>;
  /** Sends the following scripts to the page's frame at this index, or back to the top page with null. */
  frame(index: number | null): Promise<void>;
  /** Sends any WebDriver command of the session, e.g. ("POST", "/window/rect", {...}). */
  command<T>(method: string, path: string, body?: unknown): Promise<T>;
  /**
   * Sends a signal to the host's process, as `kill` does, or to its whole process group, as
   * Ctrl+C or a closed terminal does (the group is the driver's, which the host shares).
   */
  signal(name: NodeJS.Signals, reach?: "process" | "group"): void;
  /** The host's process and those it started (WebKit's web and network processes), the host first. */
  processes(): number[];
  /** Waits until the host has ended by itself (its window closed); answers whether it did within `ms`. */
  ended(ms: number): Promise<boolean>;
  close(): Promise<void>;
}

export interface HostOptions {
  /** The data home (XDG_DATA_HOME); a fresh temporary folder by default. */
  dataHome?: string;
  /** The state home (XDG_STATE_HOME); a fresh temporary folder by default. */
  stateHome?: string;
  /** The host's command line (after the program's name). */
  args?: string[];
  /** Extra environment, e.g. LANXI_TEST_DIALOG_PATH: the path the test build's file dialogs answer with. */
  env?: NodeJS.ProcessEnv;
  /**
   * LANXI_TEST_DIALOG_PATH as bytes, for a file name that is not UTF-8: Node's
   * environment holds only text, so the shell that starts the driver sets it.
   */
  dialogPathBytes?: Buffer;
}

/**
 * The driver's command, through a shell that has the driver ignore SIGTERM, SIGINT and
 * SIGHUP, as an interactive shell ignores them: the host shares the driver's process
 * group, and a signal to the whole group must leave the host's automation session alone
 * (the driver ending ends it). The shell also sets the dialog path when it is given as bytes.
 */
function driverCommand(port: number, dialogPathBytes?: Buffer): [string, string[]] {
  const escaped = [...(dialogPathBytes ?? [])].map((byte) => `\\0${byte.toString(8).padStart(3, "0")}`).join("");
  const dialogPath = dialogPathBytes ? `LANXI_TEST_DIALOG_PATH="$(printf '%b' '${escaped}')" ` : "";
  return ["bash", ["-c", `trap '' TERM INT HUP; ${dialogPath}exec WebKitWebDriver --port=${port}`]];
}

export async function startHost(options: HostOptions = {}): Promise<HostSession> {
  const dataHome = options.dataHome ?? mkdtempSync(join(tmpdir(), "lanxi-desktop-"));
  const stateHome = options.stateHome ?? mkdtempSync(join(tmpdir(), "lanxi-state-"));
  const port = await freePort();
  const [command, commandArgs] = driverCommand(port, options.dialogPathBytes);
  const driver: ChildProcess = spawn(command, commandArgs, {
    env: { ...process.env, ...options.env, XDG_DATA_HOME: dataHome, XDG_STATE_HOME: stateHome, WEBKIT_DISABLE_DMABUF_RENDERER: "1" },
    stdio: "ignore",
    detached: true, // a process group of its own, for signals to the whole group
  });
  const base = `http://127.0.0.1:${port}`;
  for (let attempt = 0; ; attempt++) {
    try {
      await request(`${base}/status`, "GET");
      break;
    } catch (error) {
      if (attempt > 100) throw error;
      await new Promise((wait) => setTimeout(wait, 100));
    }
  }
  const created = (await request(`${base}/session`, "POST", {
    capabilities: { alwaysMatch: { "webkitgtk:browserOptions": { binary: automationBinary, args: options.args ?? [] } } },
  })) as { sessionId: string };
  const session = `${base}/session/${created.sessionId}`;
  return {
    dataHome,
    stateHome,
    run: async <T>(script: string, ...args: unknown[]) => (await request(`${session}/execute/async`, "POST", { script, args })) as T,
    resize: async (width, height) => {
      await request(`${session}/window/rect`, "POST", { width, height });
    },
    frame: async (index) => {
      await request(`${session}/frame`, "POST", { id: index });
    },
    command: async <T>(method: string, path: string, body?: unknown) => (await request(`${session}${path}`, method, body)) as T,
    signal: (name, reach = "process") => {
      const [host] = childrenOf(driver.pid);
      if (host === undefined || driver.pid === undefined) throw new Error("the host is not running");
      process.kill(reach === "group" ? -driver.pid : host, name);
    },
    processes: () => childrenOf(driver.pid).flatMap(treeOf),
    ended: async (ms) => gone(childrenOf(driver.pid), ms),
    close: async () => {
      const host = childrenOf(driver.pid).flatMap(treeOf);
      await request(session, "DELETE").catch(() => undefined);
      driver.kill("SIGKILL"); // it ignores SIGTERM
      await endProcesses(host);
    },
  };
}
