import type { Page } from "@playwright/test";
import { builtinPredictionsStamp, builtinRecordsStamp } from "../../interface/builtin/dataset";
import { predictionsFlagName, recordsFlagName } from "../../interface/builtin/seedingFlags";

const shipped = { recordsStamp: builtinRecordsStamp, predictionsStamp: builtinPredictionsStamp };

/** The seeding flags of the formal build served at the site's root (no deployment suffix). */
export const builtinSeedingFlags = [recordsFlagName({ demo: false, seedDemoData: true }, shipped), predictionsFlagName(shipped)];

/**
 * Marks the built-in data as already seeded before the page's own scripts run,
 * so that a start on an empty profile keeps its notebook empty: for tests of
 * start-up that need a notebook of their own.
 *
 * @example
 *   await skipBuiltinSeeding(page);
 *   await page.goto("/");
 */
export async function skipBuiltinSeeding(page: Page): Promise<void> {
  await page.addInitScript((keys) => {
    for (const key of keys) localStorage.setItem(key, "1");
  }, builtinSeedingFlags);
}
