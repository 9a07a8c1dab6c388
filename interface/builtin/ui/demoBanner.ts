import { AppInfo } from "../../data/appInfo";
import { demoRecordCount, loadDemoRecords } from "../seed";
import type { SeedingBuild } from "../seedingFlags";
import { demoBannerDuration, demoBannerText, demoSeedRequested } from "../demoTrigger";
import "./demoBanner.css";

/**
 * Appends the demo banner (class "demo-banner") to the page and removes it
 * after 9000 ms; answers the banner.
 *
 * @example
 *   showDemoBanner(3000); // "演示：已载入 3000 条模拟数据（仅当前浏览器；已有真实记录保留）" for nine seconds
 */
export function showDemoBanner(count: number, parent: HTMLElement = document.body): HTMLElement {
  const banner = document.createElement("div");
  banner.className = "demo-banner";
  banner.setAttribute("role", "status");
  banner.textContent = demoBannerText(count);
  parent.append(banner);
  setTimeout(() => banner.remove(), demoBannerDuration);
  return banner;
}

export interface DemoTriggerOptions {
  build?: SeedingBuild;
  /** The page address's query; this page's by default. */
  search?: string;
}

/**
 * The demo address trigger, at start-up after the seeding: in a demonstration
 * build whose address has `?seed=3000`, loads 3000 generated records in place
 * of earlier preset ones (dropping untouched samples) and shows the banner. It
 * runs on every start with that address; failures are swallowed.
 *
 * @example
 *   await runDemoAddressTrigger(); // at index.html?seed=3000 in a demo build
 */
export async function runDemoAddressTrigger(options: DemoTriggerOptions = {}): Promise<void> {
  const build = options.build ?? AppInfo;
  if (!build.demo || !demoSeedRequested(options.search ?? location.search)) return;
  try {
    showDemoBanner(await loadDemoRecords(demoRecordCount, { dropSamples: true }));
  } catch {
    // The demonstration is a convenience: a failed load leaves the notebook as it was and start-up goes on.
  }
}
