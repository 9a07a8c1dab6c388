import { defineConfig } from "vitest/config";

// The desktop suite drives the real host binary under Xvfb and a D-Bus session
// (see the Makefile's test-desktop), one window at a time.
export default defineConfig({
  test: {
    root: "tests/desktop",
    include: ["**/*.test.ts"],
    testTimeout: 60_000,
    hookTimeout: 60_000,
    fileParallelism: false,
  },
});
