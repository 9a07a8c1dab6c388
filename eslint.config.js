import js from "@eslint/js";
import tseslint from "typescript-eslint";

const subsystems = ["data", "kb", "lottery", "exchange", "shell", "builtin"];

/** Import patterns that a folder's logic modules may not use. */
function forbidden(...groups) {
  return { "no-restricted-imports": ["error", { patterns: groups }] };
}

const noUi = {
  group: ["**/ui/*", "**/ui"],
  message: "逻辑模块不引用页面：页面引用逻辑，反之不行。",
};
const noPreact = {
  group: ["preact", "preact/*"],
  message: "逻辑模块不依赖 Preact；组件放进 ui/ 子目录。",
};
const noShell = {
  group: ["**/shell/*", "**/shell"],
  message: "只有 shell 与各 ui/ 可以引用 shell。",
};
const otherSubsystems = {
  group: subsystems.filter((name) => name !== "data").flatMap((name) => [`**/${name}/*`, `**/${name}`]),
  message: "data 是最底层，不引用其他子系统。",
};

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
  { ignores: ["build/**", "node_modules/**", "test-results/**", "playwright-report/**"] },
  js.configs.recommended,
  ...tseslint.configs.strict,
  {
    languageOptions: { ecmaVersion: 2022, sourceType: "module" },
    rules: {
      "@typescript-eslint/no-unused-vars": ["error", { argsIgnorePattern: "^_" }],
    },
  },
  {
    files: ["tools/**/*.mjs"],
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
    files: ["interface/data/**/*.ts"],
    ignores: ["**/*.test.ts"],
    rules: { ...forbidden(noPreact, noShell, noUi, otherSubsystems), ...noDom },
  },
  {
    files: ["interface/{kb,lottery,exchange,builtin}/**/*.ts"],
    ignores: ["interface/*/ui/**", "**/*.test.ts"],
    rules: { ...forbidden(noPreact, noShell, noUi), ...noDom },
  },
  {
    // The shell's own logic (router, settings, dialog queue, start-up steps) stays free of Preact;
    // its components live in shell/ui.
    files: ["interface/shell/**/*.ts"],
    ignores: ["interface/shell/ui/**", "**/*.test.ts"],
    rules: forbidden(noPreact, noUi),
  },
);
