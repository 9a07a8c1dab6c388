import { expect, test } from "@playwright/test";
import { type LayoutDriver, layoutPass } from "../layout/pass";
import { layoutScreens, windows } from "../layout/screens";

test.describe("layouts at every window and text size", () => {
  for (const screen of layoutScreens) {
    test(`${screen.name} holds`, async ({ page }) => {
      test.setTimeout(90_000);
      const driver: LayoutDriver = {
        windows,
        resize: (width, height) => page.setViewportSize({ width, height }),
        load: async (route) => {
          // A page at another fragment of the same address would not load afresh.
          await page.goto("about:blank");
          await page.goto(`/${route}`);
          await expect(page.locator("h1").first()).toBeVisible();
        },
        run: (body) => page.evaluate(`(async () => { ${body} })()`),
      };
      expect(await layoutPass(driver, screen)).toEqual([]);
    });
  }
});
