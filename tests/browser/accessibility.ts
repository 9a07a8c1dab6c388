import AxeBuilder from "@axe-core/playwright";
import { expect, type Page } from "@playwright/test";

/**
 * The axe rules switched off for the whole interface, each with its reason. Keep
 * this list the one place where a rule is decided against.
 */
export const disabledAxeRules: readonly { rule: string; reason: string }[] = [];

/** The impacts that fail a page; "minor" and "moderate" findings are left to review by hand. */
const failingImpacts = new Set(["serious", "critical"]);

/**
 * Runs axe over the page as it stands (or over one layer of it) and fails with
 * every serious or critical violation, each with the elements it found.
 *
 * @example
 *   await page.goto("/#/numbers");
 *   await expectAccessible(page);
 *   await expectAccessible(page, "[role=dialog]"); // only the open dialog
 */
export async function expectAccessible(page: Page, include?: string): Promise<void> {
  let builder = new AxeBuilder({ page }).disableRules(disabledAxeRules.map((entry) => entry.rule));
  if (include) builder = builder.include(include);
  const { violations } = await builder.analyze();
  const failing = violations
    .filter((violation) => failingImpacts.has(violation.impact ?? ""))
    .map((violation) => `${violation.id} (${violation.impact}): ${violation.help}\n  ${violation.nodes.map((node) => node.target.join(" ")).join("\n  ")}`);
  expect(failing, failing.join("\n")).toEqual([]);
}
