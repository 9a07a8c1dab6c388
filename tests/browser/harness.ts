import { mkdtempSync, rmSync } from "node:fs";
import type { AddressInfo } from "node:net";
import { tmpdir } from "node:os";
import { join, resolve } from "node:path";
import { test as base } from "@playwright/test";
import { createServer } from "vite";

const repository = resolve(import.meta.dirname, "../..");

/**
 * The harness page served by a Vite dev server of its own (one per worker, on a
 * free port), so that tests reach the interface's modules without a special build.
 */
export const test = base.extend<object, { harnessUrl: string }>({
  harnessUrl: [
    // Playwright reads a fixture's dependencies from its first parameter's pattern; this one has none.
    // eslint-disable-next-line no-empty-pattern
    async ({}, use) => {
      const cacheDir = mkdtempSync(join(tmpdir(), "lanxi-harness-"));
      const server = await createServer({
        configFile: false,
        root: repository,
        cacheDir,
        logLevel: "silent",
        oxc: { jsx: { runtime: "automatic", importSource: "preact" } },
        optimizeDeps: { noDiscovery: true, include: [] },
        server: { host: "127.0.0.1", port: 0, hmr: false, watch: null },
      });
      await server.listen();
      const { port } = server.httpServer?.address() as AddressInfo;
      await use(`http://127.0.0.1:${port}/tests/browser/harness/index.html`);
      await server.close();
      rmSync(cacheDir, { recursive: true, force: true });
    },
    { scope: "worker" },
  ],
});

export { expect } from "@playwright/test";
