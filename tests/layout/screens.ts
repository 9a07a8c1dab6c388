import type { Step } from "./probe";

/** A screen or layer of the interface: the route it starts from and the steps from there, on the built-in notebook. */
export interface LayoutScreen {
  name: string;
  route: string;
  steps: readonly Step[];
  /** Shown only in the desktop window (at least 960 × 640), never on a phone. */
  desktop?: true;
  /** A layer over a screen (a sheet, a dialog, a menu, a viewer): the selector that holds it. */
  layer?: string;
  /** Texts longer than any box, for the layout pass alone: every other check sees the screen without them. */
  longTexts?: true;
}

/** The window sizes of the pass: the desktop window, a small one, two phones. */
export const windows = [
  { name: "1280 × 840", width: 1280, height: 840, desktop: true },
  { name: "960 × 640", width: 960, height: 640, desktop: true },
  { name: "390 × 844", width: 390, height: 844, desktop: false },
  { name: "320 × 568", width: 320, height: 568, desktop: false },
] as const;

export const textSizes = ["normal", "large", "xlarge", "xxlarge"] as const;

/** The floating back-to-top control, which must stay clear of everything else. */
export const floatingControl = ".back-to-top";

const listShown: Step = { wait: ".list-row" };
const workspaceShown: Step = { wait: ".pc-records tbody tr" };
const figures: Step[] = [{ click: "河图洛书", within: ".reference-views button" }, { wait: "[aria-label='河图洛书内容']" }];
const predictionsShown: Step = { wait: ".prediction-row" };

/**
 * An exchange file whose texts run on without a place to break (Latin letters do
 * not break between themselves, as Chinese characters do): a tag name, a content, a
 * source and a file name that no box is wide enough for.
 */
export const longRecordFile = {
  name: `long-${"n".repeat(300)}.json`,
  content: JSON.stringify({
    format: "lanxi-kb",
    version: 1,
    records: [
      {
        content: `燕子${"y".repeat(470)}`,
        shu: 42,
        date: "2027-01-02",
        tags: [`t${"g".repeat(1999)}`, "第二个标签"],
        source: `https://example.org/${"s".repeat(800)}`,
      },
      { content: "坏的一条", shu: 300 },
    ],
  }),
};

const pickFile = (file: { name: string; content: string }): Step[] => [{ wait: "h1" }, { file: "input[type=file]", ...file }, { wait: "h2", text: "检查结果" }];
const importLongRecord: Step[] = [...pickFile(longRecordFile), { press: ".import-actions .button-primary" }, { wait: "h2", text: "导入完成" }];
/** Imports the record of long texts, the newest of the notebook, then opens the route. */
const withLongRecord = (route: string): Step[] => [...importLongRecord, { go: route }];
const twoRecords = {
  name: "两条.json",
  content: JSON.stringify({
    format: "lanxi-kb",
    version: 1,
    records: [
      { content: "屋檐下两只燕子", shu: 2, date: "2026-05-01" },
      { content: "坏的一条", shu: 300 },
    ],
  }),
};

const findLongRecord: Step[] = [
  ...withLongRecord("#/"),
  listShown,
  { press: "button.search-bar" },
  { fill: "[role=dialog] input[type=search]", value: "燕子yyyy" },
  { click: "查看结果" },
  { wait: ".result-row", text: "燕子yyy" },
];

const workspaceSection = (section: string): Step[] => [
  workspaceShown,
  { click: section, within: "nav[aria-label='PC 导航'] button" },
  { wait: "h1", text: section },
];

/**
 * Every route, the levels of the pages that have them, and every layer over them: the
 * one list of the screens that every suite goes through (the browser's own checks
 * reach them by the same steps, tests/browser/screens.ts).
 */
export const layoutScreens: readonly LayoutScreen[] = [
  { name: "观象", route: "#/", steps: [listShown] },
  {
    name: "观象 search results",
    route: "#/",
    steps: [
      listShown,
      { press: "button.search-bar" },
      { fill: "[role=dialog] input[type=search]", value: "鸟" },
      { click: "查看结果" },
      { wait: ".result-row mark" },
    ],
  },
  {
    name: "search sheet",
    route: "#/",
    steps: [
      listShown,
      { press: "button.search-bar" },
      { fill: "[role=dialog] input[type=search]", value: "05" },
      { wait: "[role=dialog] [role=status]", text: "找到" },
    ],
    layer: "[role=dialog]",
  },
  { name: "row menu", route: "#/", steps: [listShown, { click: "更多操作" }, { wait: "[role=menu]" }], layer: ".row-menu" },
  {
    name: "confirmation dialog",
    route: "#/",
    steps: [listShown, { click: "更多操作" }, { click: "删除", within: "[role=menuitem]" }, { wait: "[role=dialog]", text: "请确认" }],
    layer: "[role=dialog]",
  },
  { name: "record", route: "#/", steps: [listShown, { press: ".list-row-text" }, { wait: "h1", text: "记录" }] },
  { name: "compose", route: "#/new", steps: [{ wait: "h1" }] },
  { name: "术普", route: "#/numbers", steps: [{ wait: "h1" }] },
  { name: "推算", route: "#/predictions", steps: [predictionsShown] },
  { name: "推算 detail", route: "#/predictions", steps: [predictionsShown, { press: ".prediction-row" }, { wait: ".prediction-detail" }] },
  { name: "推算 form", route: "#/predictions", steps: [predictionsShown, { click: "新增推算" }, { wait: "h2, h1", text: "新增推算" }] },
  { name: "经藏", route: "#/docs", steps: [{ wait: "h1" }] },
  { name: "经藏 figures", route: "#/docs", steps: figures },
  { name: "plate viewer", route: "#/docs", steps: [...figures, { click: "全屏看图" }, { wait: "[role=dialog]" }], layer: "[role=dialog]" },
  {
    name: "figure viewer",
    route: "#/docs",
    steps: [...figures, { click: "相位图", within: "[aria-label='河图洛书内容'] button" }, { click: "全屏看图" }, { wait: "[role=dialog]" }],
    layer: "[role=dialog]",
  },
  { name: "import", route: "#/import", steps: [{ wait: "h1" }] },
  { name: "import report", route: "#/import", steps: pickFile(twoRecords) },
  { name: "import of long texts", route: "#/import", steps: pickFile(longRecordFile), longTexts: true },
  { name: "import done", route: "#/import", steps: importLongRecord },
  { name: "settings", route: "#/settings", steps: [{ wait: "h1" }] },
  { name: "long texts in the search results", route: "#/import", steps: findLongRecord, longTexts: true },
  {
    name: "long texts on the record page",
    route: "#/import",
    steps: [...findLongRecord, { press: ".result-row" }, { wait: "h1", text: "记录" }],
    longTexts: true,
  },
  { name: "workspace", route: "#/pc", steps: [workspaceShown], desktop: true },
  ...["术普", "推算", "经藏", "设置"].map((section) => ({
    name: `workspace ${section}`,
    route: "#/pc",
    steps: workspaceSection(section),
    desktop: true as const,
  })),
  {
    name: "workspace drawer",
    route: "#/pc",
    steps: [workspaceShown, { press: ".pc-content-button" }, { wait: "[role=dialog]", text: "记录详情" }],
    desktop: true,
    layer: "[role=dialog]",
  },
  {
    name: "long texts in the workspace drawer",
    route: "#/import",
    steps: [
      ...withLongRecord("#/pc"),
      { wait: ".pc-records tbody tr", text: "燕子yyy" },
      { press: ".pc-content-button" },
      { wait: "[role=dialog]", text: "记录详情" },
    ],
    desktop: true,
    layer: "[role=dialog]",
    longTexts: true,
  },
  {
    name: "workspace compose overlay",
    route: "#/pc",
    steps: [workspaceShown, { click: "新增记录" }, { wait: "[role=dialog]", text: "新增记录" }],
    desktop: true,
    layer: "[role=dialog]",
  },
  {
    name: "workspace import overlay",
    route: "#/pc",
    steps: [...workspaceSection("设置"), { click: "选择文件" }, { wait: "[role=dialog]", text: "导入记录" }],
    desktop: true,
    layer: "[role=dialog]",
  },
];
