import { fileURLToPath } from "node:url";
import { defineConfig } from "vitest/config";
import { readBackupSettings } from "./tools/backupSettings.mjs";
import { offlineBuild } from "./tools/offline-build.mjs";

// Two pages in one build folder: the interface's start page (`vite build`) and the
// standalone editor page "viewer.html" (`vite build --mode editor`, run second, which
// adds to the folder). The host embeds the folder; lanxi-server serves it as the
// editing service's static_dir. `vite build --mode demo` makes the demonstration build
// (AppInfo.demo) into the folder beside, "-demo" appended.
export default defineConfig(({ mode }) => {
  const editor = mode === "editor";
  const folder = `${process.env.LANXI_UI_OUT ?? "build/interface"}${mode === "demo" ? "-demo" : ""}`;
  return {
    root: editor ? "editor" : "interface",
    define: { __LANXI_BACKUP__: JSON.stringify(readBackupSettings()) },
    base: "./",
    publicDir: false,
    // The browser build works offline: manifest, icons and the service worker "sw.js".
    plugins: editor
      ? []
      : [
          offlineBuild({
            worker: fileURLToPath(new URL("interface/shell/offline/offlineWorker.ts", import.meta.url)),
            name: "澄川札记",
            description: "澄川札记 · 术数记录与查证",
            themeColor: "#FFFFFF",
            svgIcon: fileURLToPath(new URL("host/icons/icon.svg", import.meta.url)),
            pngIcon: fileURLToPath(new URL("host/icons/128x128@2x.png", import.meta.url)),
          }),
        ],
    oxc: { jsx: { runtime: "automatic", importSource: "preact" } },
    build: {
      // LANXI_UI_OUT (a folder of the repository) lets parallel builds and test runs keep apart.
      outDir: fileURLToPath(new URL(`${folder}/`, import.meta.url)),
      emptyOutDir: !editor,
      target: "es2022",
      assetsInlineLimit: 0,
      ...(editor ? { rollupOptions: { input: fileURLToPath(new URL("editor/viewer.html", import.meta.url)) } } : {}),
    },
    server: { port: 5173, strictPort: true },
    preview: { port: 4173, strictPort: true },
    test: {
      root: ".",
      include: ["interface/**/*.test.ts", "interface/**/*.test.tsx", "editor/**/*.test.ts", "tools/**/*.test.ts"],
      environment: "node",
    },
  };
});
