import { defineConfig } from "vitest/config";

// The built Debian packages, unpacked into a scratch root and checked there; the
// desktop program's start needs a display (the Makefile's test-package runs it under Xvfb).
export default defineConfig({
  test: {
    root: "tests/package",
    include: ["**/*.test.ts"],
    testTimeout: 60_000,
    hookTimeout: 60_000,
  },
});
