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
 *   await skipBuiltinSeeding(page, "--v1.0.3"); // a page under /lanxiweb/v1.0.3/
 */
export async function skipBuiltinSeeding(page: Page, deploymentSuffix = ""): Promise<void> {
  await page.addInitScript(
    ({ keys, suffix }) => {
      for (const key of keys) localStorage.setItem(key + suffix, "1");
    },
    { keys: builtinSeedingFlags, suffix: deploymentSuffix },
  );
}
