import { expect, test } from "@playwright/test";
import { expectAccessible } from "./accessibility";

// Every route in a light and a dark theme. The pages' own suites check their layers
// (sheets, dialogs, viewers) with the same helper.
const routes = ["#/", "#/new", "#/numbers", "#/predictions", "#/docs", "#/import", "#/settings", "#/pc"];
const themes = ["shouhui", "pu"];

for (const theme of themes) {
  test.describe(`in the ${theme} theme`, () => {
    test.beforeEach(async ({ page }) => {
      await page.addInitScript((chosen) => localStorage.setItem("lanxi.settings", JSON.stringify({ theme: chosen, size: "normal" })), theme);
    });

    for (const route of routes) {
      test(`${route} has no serious or critical axe violation`, async ({ page }) => {
        await page.goto(`/${route}`);
        await expect(page.locator("h1").first()).toBeVisible();
        await expectAccessible(page);
      });
    }
  });
}
