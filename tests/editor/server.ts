// The real lanxi-server on loopback for the editor tests: a temporary data folder and token
// file, plain HTTP, a short lease, and the interface build (with viewer.html) as its page folder.

import { spawn, type ChildProcess } from "node:child_process";
import { randomBytes } from "node:crypto";
import { existsSync, mkdtempSync, rmSync, writeFileSync } from "node:fs";
import { tmpdir } from "node:os";
import { join, resolve } from "node:path";
import { createInterface } from "node:readline";

const root = resolve(import.meta.dirname, "../..");
const binary = process.env.LANXI_SERVER ?? join(root, "build/host/server/lanxi-server");
// The interface build, or the folder that LANXI_UI_OUT gave the build (as in vite.config.ts).
const pages = join(root, process.env.LANXI_UI_OUT ?? "build/interface");

export interface RunningServer {
  baseURL: string;
  token: string;
  /** Calls the API as another client would, with the token (and a holder when given). */
  api(method: string, path: string, body?: unknown, holder?: string): Promise<{ status: number; body: Record<string, unknown> }>;
  stop(): Promise<void>;
}

export async function startServer(leaseSeconds: number): Promise<RunningServer> {
  if (!existsSync(binary)) throw new Error(`${binary} is missing: run make servers`);
  if (!existsSync(join(pages, "viewer.html"))) throw new Error(`${pages}/viewer.html is missing: run make interface`);
  const folder = mkdtempSync(join(tmpdir(), "lanxi-editor-"));
  const token = `edit-${randomBytes(16).toString("hex")}`;
  writeFileSync(join(folder, "tokens.txt"), `edit ${token}\n`, { mode: 0o600 });
  const config = {
    listen: { address: "127.0.0.1", port: 0 },
    plain_http: true,
    data_dir: "data",
    token_file: "tokens.txt",
    backup: { enabled: false },
    editing: { enabled: true, static_dir: pages, lease_seconds: leaseSeconds },
  };
  writeFileSync(join(folder, "server.json"), JSON.stringify(config));
  // Its stderr is kept for a failed start: otherwise it only repeats that this lease is shorter than the shipped heartbeat.
  const child: ChildProcess = spawn(binary, ["--config", join(folder, "server.json")], { stdio: ["ignore", "pipe", "pipe"] });
  let complaints = "";
  child.stderr?.on("data", (chunk: Buffer) => (complaints += chunk.toString()));
  // The line "lanxi-server 正在监听 http://127.0.0.1:PORT" names the bound port.
  const output = child.stdout;
  if (!output) throw new Error("lanxi-server has no output");
  const port = await new Promise<string>((done, fail) => {
    child.once("close", (code, signal) => fail(new Error(`lanxi-server stopped (${code ?? signal}): ${complaints}`)));
    createInterface({ input: output }).on("line", (line) => {
      const listening = /正在监听 .*:(\d+)\s*$/.exec(line);
      if (listening?.[1]) done(listening[1]);
    });
  });
  const baseURL = `http://127.0.0.1:${port}/`;
  return {
    baseURL,
    token,
    async api(method, path, body, holder) {
      const headers: Record<string, string> = { "X-Edit-Token": token };
      if (holder) headers["X-Holder"] = encodeURIComponent(holder);
      if (body !== undefined) headers["Content-Type"] = "application/json";
      const response = await fetch(new URL(path, baseURL), { method, headers, body: body === undefined ? undefined : JSON.stringify(body) });
      const text = await response.text();
      return { status: response.status, body: text ? (JSON.parse(text) as Record<string, unknown>) : {} };
    },
    async stop() {
      if (child.exitCode === null) {
        const exited = new Promise((done) => child.once("exit", done));
        child.kill("SIGTERM");
        await exited;
      }
      rmSync(folder, { recursive: true, force: true });
    },
  };
}
