import { expect, test } from "@playwright/test";
import { axeFailures, expectAccessible } from "./accessibility";
import { chooseAppearance, layers, screens, type Screen } from "./screens";

// Every screen and every layer in a light and a dark theme with all of axe's rules;
// the other two themes with its contrast rule, on every screen.
for (const theme of ["shouhui", "pu"]) {
  test.describe(`in the ${theme} theme`, () => {
    test.beforeEach(({ page }) => chooseAppearance(page, theme));

    for (const screen of screens) {
      test(`${screen.name} has no serious or critical axe violation`, async ({ page }) => {
        await screen.open(page);
        await expectAccessible(page);
      });
    }

    for (const layer of layers) {
      test(`${layer.name} has no serious or critical axe violation`, async ({ page }) => {
        await layer.open(page);
        await expectAccessible(page, layer.selector);
      });
    }
  });
}

for (const theme of ["jin", "zhi"]) {
  test(`in the ${theme} theme every screen and layer keeps its text contrast`, async ({ page }) => {
    test.slow();
    await chooseAppearance(page, theme);
    const failures: string[] = [];
    const shownAll: readonly (Screen & { selector?: string })[] = [...screens, ...layers];
    for (const shown of shownAll) {
      // A fresh document each time: a change of the fragment alone would keep the page's state.
      await page.goto("about:blank");
      await shown.open(page);
      const found = await axeFailures(page, { rules: ["color-contrast"], include: shown.selector });
      failures.push(...found.map((line) => `${shown.name}: ${line}`));
    }
    expect(failures, failures.join("\n")).toEqual([]);
  });
}
