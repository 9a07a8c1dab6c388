import { defineConfig } from "vitest/config";

// The built Debian packages, unpacked into a scratch root and checked there, and installed
// with dpkg into a throwaway overlay of this machine's root (which needs root); the
// desktop program's start needs a display (the Makefile's test-package runs it under Xvfb).
export default defineConfig({
  test: {
    root: "tests/package",
    include: ["**/*.test.ts"],
    testTimeout: 60_000,
    hookTimeout: 60_000,
  },
});
