import { defineConfig } from "@playwright/test";
import browserConfig from "../browser/playwright.config";

// The editor page against the real lanxi-server: each worker starts its own server
// (tests/editor/server.ts), which serves the interface build; no preview server here.
export default defineConfig({
  ...browserConfig,
  testDir: ".",
  webServer: undefined,
  use: { ...browserConfig.use, baseURL: undefined },
});
