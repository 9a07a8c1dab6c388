import js from "@eslint/js";
import tseslint from "typescript-eslint";
import { layersPlugin } from "./tools/eslint/layers.js";

/** Page globals that logic modules may not touch: they stay pure and testable without a DOM. */
const noDom = {
  "no-restricted-globals": [
    "error",
    ...["document", "HTMLElement", "Element", "Node", "MutationObserver", "requestAnimationFrame"].map((name) => ({
      name,
      message: "逻辑模块不碰页面（DOM）；需要页面的代码放进 ui/ 或 shell。",
    })),
  ],
};

/** The few Node globals that the build scripts in tools/ use. */
const nodeGlobals = { process: "readonly", console: "readonly", URL: "readonly" };

export default tseslint.config(
  { ignores: ["build/**", "node_modules/**", "test-results/**", "playwright-report/**", "**/*.tmp.*"] },
  js.configs.recommended,
  ...tseslint.configs.strict,
  {
    languageOptions: { ecmaVersion: 2022, sourceType: "module" },
    rules: {
      "@typescript-eslint/no-unused-vars": ["error", { argsIgnorePattern: "^_" }],
    },
  },
  {
    files: ["tools/**/*.mjs", "tools/**/*.js"],
    languageOptions: { globals: nodeGlobals },
  },
  {
    // The start-up benchmark drives a browser: its functions run in the page, the rest in Node.
    files: ["bench/**/*.mjs"],
    languageOptions: {
      globals: { ...nodeGlobals, window: "readonly", document: "readonly", performance: "readonly", indexedDB: "readonly", MutationObserver: "readonly" },
    },
  },
  {
    // The layer map: which folder may import which (tools/eslint/layers.js).
    files: ["**/*.ts", "**/*.tsx"],
    plugins: { lanxi: layersPlugin },
    rules: { "lanxi/layers": "error" },
  },
  {
    files: ["interface/{data,lottery,kb,exchange,builtin}/**/*.ts"],
    ignores: ["interface/*/ui/**", "**/*.test.ts"],
    rules: noDom,
  },
);
