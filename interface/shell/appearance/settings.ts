import { readStoredText, writeStoredText } from "../../platform/webStorage";
import { AppInfo } from "../../data/appInfo";

export type ThemeId = "shouhui" | "jin" | "zhi" | "pu";
export type SizeId = "normal" | "large" | "xlarge" | "xxlarge";

/**
 * The appearance the user chose, stored under "lanxi.settings".
 *
 * @example
 *   const settings: AppSettings = { theme: "pu", size: "large" };
 */
export interface AppSettings {
  theme: ThemeId;
  size: SizeId;
}

/** The themes in display order, with what the settings page and the browser need of each. */
export const THEMES: readonly {
  id: ThemeId;
  name: string;
  hint: string;
  inspiration: string;
  swatches: readonly [string, string, string];
  themeColor: string;
  colorScheme: "light" | "dark";
}[] = [
  {
    id: "shouhui",
    name: "手绘黑白",
    hint: "白纸 · 铅笔素描",
    inspiration: "手稿 / 白描 / 铅笔素描",
    swatches: ["#FFFFFF", "#14120F", "#5C574E"],
    themeColor: "#FFFFFF",
    colorScheme: "light",
  },
  {
    id: "jin",
    name: "碑帖金石",
    hint: "深墨 · 朱印",
    inspiration: "碑拓 / 金石篆刻 / 朱砂印",
    swatches: ["#0B0908", "#E8DCC6", "#B5322A"],
    themeColor: "#0B0908",
    colorScheme: "dark",
  },
  {
    id: "zhi",
    name: "宣纸朱墨",
    hint: "纸色 · 墨字",
    inspiration: "宣纸 / 毛笔 / 朱砂批注",
    swatches: ["#FBF7EE", "#26211A", "#A8392C"],
    themeColor: "#EAE2D2",
    colorScheme: "light",
  },
  {
    id: "pu",
    name: "术数图谱",
    hint: "夜蓝 · 金线",
    inspiration: "古代术数图录 / 星图 / 金线",
    swatches: ["#0F1826", "#E6EAF2", "#C9A227"],
    themeColor: "#080E17",
    colorScheme: "dark",
  },
];

/** The text sizes in display order; the stylesheet holds their `--fs` and `--np-scale`. */
export const SIZES: readonly { id: SizeId; label: string; fontSize: string; figureScale: number }[] = [
  { id: "normal", label: "标准", fontSize: "18px", figureScale: 1 },
  { id: "large", label: "大", fontSize: "20px", figureScale: 1.06 },
  { id: "xlarge", label: "特大", fontSize: "22px", figureScale: 1.12 },
  { id: "xxlarge", label: "超大", fontSize: "24px", figureScale: 1.18 },
];

export const SETTINGS_KEY = "lanxi.settings";
export const DEFAULT_SETTINGS: AppSettings = { theme: "shouhui", size: "normal" };
/** Set once a demonstration build has forced its first-start theme. */
export const DEMO_VISUAL_FLAG = "lanxi.visual.d66";

/**
 * Reads stored settings text; anything unknown or unreadable gives the default.
 *
 * @example
 *   parseSettings('{"theme":"dark","size":"huge"}'); // { theme: "shouhui", size: "normal" }
 */
export function parseSettings(text: string | null): AppSettings {
  let value: unknown;
  try {
    value = text === null ? null : JSON.parse(text);
  } catch {
    return { ...DEFAULT_SETTINGS };
  }
  const stored = typeof value === "object" && value !== null ? (value as { theme?: unknown; size?: unknown }) : {};
  return {
    theme: THEMES.find((theme) => theme.id === stored.theme)?.id ?? DEFAULT_SETTINGS.theme,
    size: SIZES.find((size) => size.id === stored.size)?.id ?? DEFAULT_SETTINGS.size,
  };
}

/**
 * The stored appearance, or the defaults.
 *
 * @example
 *   applySettings(loadSettings());
 */
export function loadSettings(): AppSettings {
  return parseSettings(readStoredText(SETTINGS_KEY));
}

/**
 * Stores the appearance; a storage failure is ignored.
 *
 * @example
 *   saveSettings({ ...loadSettings(), theme: "pu" });
 */
export function saveSettings(settings: AppSettings): void {
  // A full or refused storage only means the choice lasts for this page.
  writeStoredText(SETTINGS_KEY, JSON.stringify({ theme: settings.theme, size: settings.size }));
}

/**
 * Puts the appearance on the document root and the browser's theme colour.
 *
 * @example
 *   applySettings({ theme: "pu", size: "normal" }); // <html data-theme="pu" data-size="normal">
 */
export function applySettings(settings: AppSettings): void {
  const root = document.documentElement;
  root.dataset.theme = settings.theme;
  root.dataset.size = settings.size;
  const theme = THEMES.find((entry) => entry.id === settings.theme) ?? THEMES[0];
  document.querySelector('meta[name="theme-color"]')?.setAttribute("content", theme?.themeColor ?? "#FFFFFF");
}

/**
 * Stores one changed field and applies the result at once (the settings page's choice).
 *
 * @example
 *   chooseSetting({ theme: "pu" });
 */
export function chooseSetting(change: Partial<AppSettings>): AppSettings {
  const settings = { ...loadSettings(), ...change };
  saveSettings(settings);
  applySettings(settings);
  return settings;
}

/**
 * Start-up's appearance step: the stored settings, and in a demonstration build
 * the theme "shouhui" forced once on the first start.
 *
 * @example
 *   applyStartupAppearance();
 */
export function applyStartupAppearance(demo: boolean = AppInfo.demo): void {
  applySettings(loadSettings());
  if (!demo || readStoredText(DEMO_VISUAL_FLAG) === "1") return;
  chooseSetting({ theme: "shouhui" });
  writeStoredText(DEMO_VISUAL_FLAG, "1");
}
