import { expect, type Page } from "@playwright/test";

/** A screen of the interface, reached from a fresh page on the built-in notebook. */
export interface Screen {
  name: string;
  open: (page: Page) => Promise<void>;
  /** Shown only in the desktop window (at least 960 × 640), never on a phone. */
  desktop?: true;
}

/** A layer over a screen (a sheet, a dialog, a viewer) and the selector that holds it. */
export interface Layer extends Screen {
  selector: string;
}

/** Chooses the theme and text size before the page's own head script reads them. */
export async function chooseAppearance(page: Page, theme: string, size = "normal"): Promise<void> {
  await page.addInitScript((settings) => localStorage.setItem("lanxi.settings", JSON.stringify(settings)), { theme, size });
}

async function visit(page: Page, address: string): Promise<void> {
  await page.goto(`/${address}`);
  await expect(page.locator("h1").first()).toBeVisible();
}

async function openList(page: Page): Promise<void> {
  await visit(page, "#/");
  await expect(page.locator(".list-row").first()).toBeVisible();
}

async function openWorkspace(page: Page): Promise<void> {
  await visit(page, "#/pc");
  await expect(page.locator(".pc-records tbody tr").first()).toBeVisible();
}

async function openFigureView(page: Page): Promise<void> {
  await visit(page, "#/docs");
  await page.locator(".reference-views").getByRole("button", { name: "河图洛书", exact: true }).click();
}

async function openPredictions(page: Page): Promise<void> {
  await visit(page, "#/predictions");
  await expect(page.locator(".prediction-row").first()).toBeVisible();
}

/** Picks an exchange file of two records in the import wizard, which then shows its report. */
async function pickImportFile(page: Page): Promise<void> {
  await visit(page, "#/import");
  const records = [
    { content: "屋檐下两只燕子", shu: 2, date: "2026-05-01" },
    { content: "坏的一条", shu: 300 },
  ];
  const chooser = page.waitForEvent("filechooser");
  await page.getByRole("button", { name: "选择 JSON 文件" }).click();
  await (
    await chooser
  ).setFiles({ name: "两条.json", mimeType: "application/json", buffer: Buffer.from(JSON.stringify({ format: "lanxi-kb", version: 1, records })) });
  await expect(page.getByRole("heading", { level: 2, name: "检查结果" })).toBeVisible();
}

/** Every route, and the levels of the pages that have them, as a reader reaches them. */
export const screens: readonly Screen[] = [
  { name: "观象", open: openList },
  {
    name: "观象 search results",
    open: async (page) => {
      await openList(page);
      await page.getByRole("button", { name: "打开号码搜索" }).click();
      await page.getByRole("dialog", { name: "按号码查找" }).getByRole("searchbox").fill("鸟");
      await page.getByRole("button", { name: "查看结果" }).click();
      await expect(page.locator(".result-row mark").first()).toBeVisible();
    },
  },
  {
    name: "record",
    open: async (page) => {
      await openList(page);
      await page.locator(".list-row-text").first().click();
      await expect(page.getByRole("heading", { level: 1, name: "记录" })).toBeVisible();
    },
  },
  { name: "compose", open: (page) => visit(page, "#/new") },
  { name: "术普", open: (page) => visit(page, "#/numbers") },
  { name: "推算", open: openPredictions },
  {
    name: "推算 detail",
    open: async (page) => {
      await openPredictions(page);
      await page.locator(".prediction-row").first().click();
      await expect(page.locator(".prediction-detail")).toBeVisible();
    },
  },
  {
    name: "推算 form",
    open: async (page) => {
      await openPredictions(page);
      await page.getByRole("button", { name: "新增推算" }).click();
      await expect(page.getByRole("heading", { name: "新增推算" })).toBeVisible();
    },
  },
  { name: "经藏", open: (page) => visit(page, "#/docs") },
  { name: "经藏 figures", open: openFigureView },
  { name: "import", open: (page) => visit(page, "#/import") },
  { name: "import report", open: pickImportFile },
  {
    name: "import done",
    open: async (page) => {
      await pickImportFile(page);
      await page.getByRole("button", { name: /^导入 \d+ 条记录/ }).click();
      await expect(page.getByRole("heading", { level: 2, name: "导入完成" })).toBeVisible();
    },
  },
  { name: "settings", open: (page) => visit(page, "#/settings") },
  { name: "workspace", open: openWorkspace, desktop: true },
  ...["术普", "推算", "经藏", "设置"].map((section) => ({
    name: `workspace ${section}`,
    desktop: true as const,
    open: async (page: Page) => {
      await openWorkspace(page);
      await page.getByRole("navigation", { name: "PC 导航" }).getByRole("button", { name: section }).click();
      await expect(page.getByRole("heading", { level: 1, name: section })).toBeVisible();
    },
  })),
];

/** The layers over the screens; each is checked on its own. */
export const layers: readonly Layer[] = [
  {
    name: "the search sheet",
    selector: "[role=dialog]",
    open: async (page) => {
      await openList(page);
      await page.getByRole("button", { name: "打开号码搜索" }).click();
      await page.getByRole("dialog", { name: "按号码查找" }).getByRole("searchbox").fill("05");
      await expect(page.getByRole("dialog").getByRole("status")).toHaveText(/^找到 \d+ 条$/);
    },
  },
  {
    name: "a row's action menu",
    selector: ".row-menu",
    open: async (page) => {
      await openList(page);
      await page.getByRole("button", { name: "更多操作" }).first().click();
      await expect(page.getByRole("menu")).toBeVisible();
    },
  },
  {
    name: "a confirmation dialog",
    selector: "[role=dialog]",
    open: async (page) => {
      await openList(page);
      await page.getByRole("button", { name: "更多操作" }).first().click();
      await page.getByRole("menuitem", { name: "删除" }).click();
      await expect(page.getByRole("dialog", { name: "请确认" })).toBeVisible();
    },
  },
  {
    name: "the plate's full-screen view",
    selector: "[role=dialog]",
    open: async (page) => {
      await openFigureView(page);
      await page.getByRole("button", { name: "全屏看图" }).click();
      await expect(page.getByRole("dialog", { name: "河图洛书" })).toBeVisible();
    },
  },
  {
    name: "the figure viewer",
    selector: "[role=dialog]",
    open: async (page) => {
      await openFigureView(page);
      await page.getByRole("group", { name: "河图洛书内容" }).getByRole("button", { name: "相位图" }).click();
      await page.getByRole("button", { name: "全屏看图" }).click();
      await expect(page.getByRole("dialog", { name: /^相位图/ })).toBeVisible();
    },
  },
  {
    name: "the workspace's drawer",
    selector: "[role=dialog]",
    open: async (page) => {
      await openWorkspace(page);
      await page.locator(".pc-content-button").first().click();
      await expect(page.getByRole("dialog", { name: "记录详情" })).toBeVisible();
    },
  },
  {
    name: "the workspace's compose overlay",
    selector: "[role=dialog]",
    open: async (page) => {
      await openWorkspace(page);
      await page.getByRole("button", { name: "新增记录" }).click();
      await expect(page.getByRole("dialog", { name: "新增记录" })).toBeVisible();
    },
  },
  {
    name: "the workspace's import overlay",
    selector: "[role=dialog]",
    open: async (page) => {
      await openWorkspace(page);
      await page.getByRole("navigation", { name: "PC 导航" }).getByRole("button", { name: "设置" }).click();
      await page.getByRole("button", { name: "选择文件" }).click();
      await expect(page.getByRole("dialog", { name: "导入记录" })).toBeVisible();
    },
  },
];
