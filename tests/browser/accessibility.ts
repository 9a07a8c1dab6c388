import AxeBuilder from "@axe-core/playwright";
import { expect, type Page } from "@playwright/test";

/**
 * The axe rules switched off for the whole interface, each with its reason. Keep
 * this list the one place where a rule is decided against.
 */
export const disabledAxeRules: readonly { rule: string; reason: string }[] = [];

/** The impacts that fail a page; "minor" and "moderate" findings are left to review by hand. */
const failingImpacts = new Set(["serious", "critical"]);

/** What one axe run looks at: a layer of the page only, or only some rules (say, "color-contrast"). */
export interface AxeScope {
  include?: string;
  rules?: readonly string[];
}

/**
 * Runs axe over the page as it stands and answers its serious and critical
 * violations, one line each with the elements it found.
 *
 * The page's faint glow is a background gradient, through which axe cannot read
 * the colour behind the text (it reports such text as "incomplete", never as a
 * failure); the run lays the plain page colour for its duration, so that text on
 * the page itself is measured too.
 *
 * @example
 *   expect(await axeFailures(page, { rules: ["color-contrast"] })).toEqual([]);
 */
export async function axeFailures(page: Page, scope: AxeScope = {}): Promise<string[]> {
  let builder = new AxeBuilder({ page });
  builder = scope.rules ? builder.withRules([...scope.rules]) : builder.disableRules(disabledAxeRules.map((entry) => entry.rule));
  if (scope.include) builder = builder.include(scope.include);
  // A layer fading in shows its colours half-way through; axe measures them once it stands.
  await page.evaluate(() =>
    Promise.all(
      document
        .getAnimations()
        .filter((animation) => animation.effect?.getTiming().iterations !== Infinity)
        .map((animation) => animation.finished.catch(() => undefined)),
    ),
  );
  const glow = await page.evaluate(() => {
    const before = document.body.style.backgroundImage;
    document.body.style.backgroundImage = "none";
    return before;
  });
  try {
    const { violations } = await builder.analyze();
    return violations
      .filter((violation) => failingImpacts.has(violation.impact ?? ""))
      .map((violation) => {
        const nodes = violation.nodes.slice(0, 5).map((node) => `${node.target.join(" ")} ${node.any[0]?.message ?? ""}`);
        if (violation.nodes.length > nodes.length) nodes.push(`… and ${violation.nodes.length - nodes.length} more`);
        return `${violation.id} (${violation.impact}): ${violation.help}\n  ${nodes.join("\n  ")}`;
      });
  } finally {
    await page.evaluate((before) => {
      document.body.style.backgroundImage = before;
    }, glow);
  }
}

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
  const failing = await axeFailures(page, { include });
  expect(failing, failing.join("\n")).toEqual([]);
}
