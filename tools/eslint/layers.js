// The layer map of the tree, checked on every import of every .ts and .tsx file.
//
// interface/ holds one folder per subsystem, ordered from the bottom up; a folder
// imports only from the folders below it. Inside a subsystem, logic modules (*.ts)
// import no Preact and no page; the pages and components live in ui/ (in shell:
// components/, pages/ and frame/, composed in that order). A plain module (*.ts, not a
// use* hook) in shell/components/ or shell/pages/ is the model of the component or page
// beside it: it counts as the shell's logic wherever it sits. One subsystem's ui/ is
// used only by the shell's pages and frame, which compose them. editor/ shares
// nothing with interface/ but the file format, and no production file imports the
// test fixtures or the benchmarks.
import fs from "node:fs";
import path from "node:path";

/** The subsystems of the interface, lowest first; a folder may import from any lower rank. */
export const LAYERS = [["platform"], ["data"], ["lottery"], ["kb"], ["exchange", "builtin"], ["shell"]];

const rankOf = new Map(LAYERS.flatMap((names, rank) => names.map((name) => [name, rank])));
const layerList = LAYERS.map((names) => names.join(" 与 ")).join(" < ");

/** The kinds of module inside a subsystem, in the order they may import one another. */
const SHELL_UI_ORDER = ["logic", "components", "pages", "frame"];

/**
 * Where a file sits: its area of the tree and, in interface/, its subsystem and kind.
 *
 * @example
 *   place("/repo", "/repo/interface/kb/ui/TrigramRing.tsx"); // { area: "interface", subsystem: "kb", kind: "ui", test: false }
 *   place("/repo", "/repo/interface/shell/pages/list/recordList.ts"); // { …, subsystem: "shell", kind: "logic" }
 */
export function place(root, file) {
  const relative = path.relative(root, file).split(path.sep);
  const test = /\.test\.tsx?$/.test(file);
  const [area, subsystem, folder] = relative;
  if (area !== "interface" || relative.length < 3) return { area, subsystem: undefined, kind: "root", test };
  let kind = "logic";
  if (subsystem === "shell" && ["components", "pages", "frame"].includes(folder)) kind = isModel(file) ? "logic" : folder;
  else if (folder === "ui") kind = "ui";
  return { area, subsystem, kind, test };
}

/** A component's or page's model: a plain module, neither a component (*.tsx) nor a hook (use*). */
function isModel(file) {
  return /^(?!use[A-Z])[\w.]+\.ts$/.test(path.basename(file)) && !/\.test\.ts$/.test(file);
}

const isUi = (kind) => kind !== "logic" && kind !== "root";

const messages = {
  editorIsolated: "分层规则 editor-isolated：editor/ 不引用 interface/ 的任何模块（两者只共用交换文件格式）。",
  noFixtures: "分层规则 no-fixtures：产品代码不引用 tests/ 或 bench/ 里的测试夹具与基准代码。",
  logicNoPreact: "分层规则 logic-pure：逻辑模块不依赖 Preact；组件放进 ui/ 子目录（shell 里是 components/、pages/、frame/）。",
  logicNoUi: "分层规则 logic-pure：逻辑模块不引用页面与组件：页面引用逻辑，反之不行。",
  upward: "分层规则 layer-order：{{from}} 不能引用 {{to}}。各层自下而上为 {{layers}}，只能引用更低的层{{extra}}。",
  uiComposition: "分层规则 ui-composition：{{from}} 不能引用 {{to}} 的页面组件；别的子系统的 ui/ 只由 shell/pages 与 shell/frame 组合。",
  shellOrder: "分层规则 shell-order：shell 内自下而上为 逻辑 < components < pages < frame，{{from}} 不能引用 {{to}}。",
};

function describe(where) {
  if (where.kind === "logic") return `${where.subsystem} 的逻辑模块`;
  if (where.kind === "ui") return `${where.subsystem}/ui`;
  return `${where.subsystem}/${where.kind}`;
}

/** The problem of one import, or nothing when the map allows it. */
function problemOf(root, from, specifier, resolved) {
  const preact = specifier === "preact" || specifier.startsWith("preact/");
  if (from.area === "interface" && !from.test && from.kind === "logic" && preact) return { messageId: "logicNoPreact" };
  if (!resolved) return undefined;
  const to = place(root, resolved);
  if (from.area === "editor" && to.area === "interface") return { messageId: "editorIsolated" };
  if ((from.area === "interface" || from.area === "editor") && !from.test && (to.area === "tests" || to.area === "bench")) {
    return { messageId: "noFixtures" };
  }
  if (from.area !== "interface" || to.area !== "interface" || from.kind === "root" || to.kind === "root") return undefined;
  if (from.kind === "logic" && isUi(to.kind)) return { messageId: "logicNoUi" };

  if (from.subsystem === to.subsystem) {
    if (from.subsystem !== "shell") return undefined;
    const order = (kind) => SHELL_UI_ORDER.indexOf(kind);
    if (order(to.kind) > order(from.kind)) return { messageId: "shellOrder", data: { from: describe(from), to: describe(to) } };
    return undefined;
  }

  const fromRank = rankOf.get(from.subsystem);
  const toRank = rankOf.get(to.subsystem);
  if (fromRank === undefined || toRank === undefined) return undefined;
  if (toRank >= fromRank) {
    // Pages and components of every subsystem may use the shell's shared components and its navigation.
    if (isUi(from.kind) && to.subsystem === "shell" && (to.kind === "logic" || to.kind === "components")) return undefined;
    const extra = isUi(from.kind) ? "；ui/ 另可引用 shell 的逻辑与 shell/components" : "";
    return { messageId: "upward", data: { from: describe(from), to: describe(to), layers: layerList, extra } };
  }
  if (isUi(to.kind) && from.kind !== "pages" && from.kind !== "frame") {
    return { messageId: "uiComposition", data: { from: describe(from), to: describe(to) } };
  }
  return undefined;
}

/** The file an extension-less import names, so that a model (*.ts) and a page (*.tsx) are told apart. */
function sourceFile(resolved) {
  if (path.extname(resolved)) return resolved;
  return [".ts", ".tsx"].map((extension) => resolved + extension).find((candidate) => fs.existsSync(candidate)) ?? resolved;
}

export const layersRule = {
  meta: {
    type: "problem",
    docs: { description: "Keeps every import inside the layer map of the tree." },
    schema: [],
    messages,
  },
  create(context) {
    const root = context.cwd;
    const file = context.filename;
    const from = place(root, file);
    function check(node) {
      const specifier = node.source?.value;
      if (typeof specifier !== "string") return;
      const resolved = specifier.startsWith(".") ? sourceFile(path.resolve(path.dirname(file), specifier)) : undefined;
      const problem = problemOf(root, from, specifier, resolved);
      if (problem) context.report({ node: node.source, ...problem });
    }
    return {
      ImportDeclaration: check,
      ImportExpression: check,
      ExportNamedDeclaration: check,
      ExportAllDeclaration: check,
    };
  },
};

export const layersPlugin = { rules: { layers: layersRule } };
