import { expect, test } from "@playwright/test";

test("the start page renders in a plain browser without the host bridge", async ({ page }) => {
  await page.goto("/");
  await expect(page).toHaveTitle("澄川札记");
  expect(await page.evaluate(() => "lanxiHost" in window)).toBe(false);
});
