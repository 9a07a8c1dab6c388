// The real lanxi-server on loopback for the editor tests: a temporary data folder and token
// file, plain HTTP, a short lease, and the interface build (with viewer.html) as its page folder.

import { randomBytes } from "node:crypto";
import { existsSync } from "node:fs";
import { join, resolve } from "node:path";
import { startLanxiServer } from "../fixtures/lanxiServer";

const root = resolve(import.meta.dirname, "../..");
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
  if (!existsSync(join(pages, "viewer.html"))) throw new Error(`${pages}/viewer.html is missing: run make interface`);
  const token = `edit-${randomBytes(16).toString("hex")}`;
  const server = await startLanxiServer({
    tokens: [`edit ${token}`],
    tls: false,
    config: { backup: { enabled: false }, editing: { enabled: true, static_dir: pages, lease_seconds: leaseSeconds } },
  });
  const baseURL = `http://127.0.0.1:${server.port}/`;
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
    stop: () => server.stop(),
  };
}
