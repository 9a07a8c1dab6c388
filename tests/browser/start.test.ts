import { expect, test } from "@playwright/test";

test("a browser start without a fragment shows the list in the frame, without the host bridge", async ({ page }) => {
  await page.goto("/");
  await expect(page).toHaveTitle("澄川札记");
  await expect(page.getByRole("heading", { level: 1, name: "观象" })).toBeVisible();
  await expect(page.getByRole("navigation", { name: "主导航" })).toBeVisible();
  expect(await page.evaluate(() => "lanxiHost" in window)).toBe(false);
  expect(page.url()).not.toContain("#/pc");
});
