import { defineConfig } from "vitest/config";

// The layout pass in Debian's Firefox ESR, driven over WebDriver BiDi; the build is
// made by `make test-firefox` beforehand and served by the suite itself.
export default defineConfig({
  test: {
    root: "tests/firefox",
    include: ["**/*.test.ts"],
    testTimeout: 300_000,
    hookTimeout: 60_000,
    maxConcurrency: 4,
  },
});
