/** How long the demo banner stays on the page. */
export const demoBannerDuration = 9000;

/** The address query value of `seed` that asks a demonstration build for its generated records. */
const demoSeedValue = "3000";

/**
 * Whether the page address asks for the demonstration records: its query has
 * `seed` equal to "3000".
 *
 * @example
 *   demoSeedRequested("?seed=3000"); // true
 *   demoSeedRequested("?seed=30");   // false
 */
export function demoSeedRequested(search: string): boolean {
  return new URLSearchParams(search).get("seed") === demoSeedValue;
}

/**
 * The banner text after the demonstration records were loaded.
 *
 * @example
 *   demoBannerText(3000); // "演示：已载入 3000 条模拟数据（仅当前浏览器；已有真实记录保留）"
 */
export function demoBannerText(count: number): string {
  return `演示：已载入 ${count} 条模拟数据（仅当前浏览器；已有真实记录保留）`;
}
