import { execFileSync } from "node:child_process";
import { defineConfig } from "@playwright/test";
import { hasDemoBuild, testPort } from "./builds";

/** Debian's chromium from PATH (or CHROMIUM); the tests never download a browser. */
function chromiumPath(): string {
  if (process.env.CHROMIUM) return process.env.CHROMIUM;
  return execFileSync("sh", ["-c", "command -v chromium || command -v chromium-browser"], { encoding: "utf8" }).trim();
}

// Another port through LANXI_TEST_PORT when 4173 is taken (say, by `make web`); the
// demonstration build is served on the next port.
const port = testPort();

export default defineConfig({
  testDir: ".",
  testMatch: "**/*.test.ts",
  timeout: 30_000,
  fullyParallel: true,
  workers: process.env.CI ? 4 : undefined,
  reporter: process.env.CI ? "line" : "list",
  use: {
    baseURL: `http://127.0.0.1:${port}/`,
    browserName: "chromium",
    // The build's offline worker would stand between the tests and the server; its own test allows it.
    serviceWorkers: "block",
    launchOptions: {
      executablePath: chromiumPath(),
      args: ["--disable-gpu", "--disable-quic", "--no-first-run", "--disable-background-networking", "--disable-component-update", "--disable-sync"],
    },
  },
  // The builds are made by `make test-browser` beforehand (the demonstration build into the
  // folder beside the formal one); these only serve them. Without a demonstration build
  // its tests are skipped.
  webServer: [
    // --bypass-lock: several checkouts' suites (and the two builds) may be served at once.
    {
      command: `npx vite preview --bypass-lock --host 127.0.0.1 --port ${port} --strictPort`,
      cwd: "../..",
      url: `http://127.0.0.1:${port}/`,
      reuseExistingServer: !process.env.CI,
    },
    ...(hasDemoBuild()
      ? [
          {
            command: `npx vite preview --bypass-lock --mode demo --host 127.0.0.1 --port ${port + 1} --strictPort`,
            cwd: "../..",
            url: `http://127.0.0.1:${port + 1}/`,
            reuseExistingServer: !process.env.CI,
          },
        ]
      : []),
  ],
});
