import { defineConfig } from "vitest/config";

// The interface is one start page plus the editor page; both are served from the
// host's embedded table on the desktop and from any static server elsewhere.
export default defineConfig({
  root: "interface",
  base: "./",
  publicDir: false,
  oxc: { jsx: { runtime: "automatic", importSource: "preact" } },
  build: {
    outDir: "../build/interface",
    emptyOutDir: true,
    target: "es2022",
    assetsInlineLimit: 0,
  },
  server: { port: 5173, strictPort: true },
  preview: { port: 4173, strictPort: true },
  test: {
    root: ".",
    include: ["interface/**/*.test.ts", "interface/**/*.test.tsx", "editor/**/*.test.ts", "tools/**/*.test.ts"],
    environment: "node",
  },
});
