import { expect, test } from "@playwright/test";

test("a browser start without a fragment shows the list in the frame, without the host bridge", async ({ page }) => {
  await page.goto("/");
  await expect(page).toHaveTitle("澄川札记");
  await expect(page.getByRole("heading", { level: 1, name: "观象" })).toBeVisible();
  await expect(page.getByRole("navigation", { name: "主导航" })).toBeVisible();
  expect(await page.evaluate(() => "lanxiHost" in window)).toBe(false);
  expect(page.url()).not.toContain("#/pc");
});

// The pages the first frame does not show (and the chunks they share) come after it; until
// they are in, the start pages must already look as they do with their scripts and styles.
const laterChunks = /\/assets\/(RecordPage|ComposePage|SettingsPage|NumbersPage|PredictionsPage|ReferencePage|ImportWizard|TopBar)-[^/]+\.(js|css)$/;

for (const [name, viewport, address, ready] of [
  ["the list on a phone", { width: 390, height: 844 }, "/#/", ".list-row-more"],
  ["the desktop workspace", { width: 1280, height: 840 }, "/#/pc", ".pc-workspace .pc-table:not([aria-busy]) tbody tr"],
] as const) {
  test(`${name} is drawn the same before and after the pages it does not show load`, async ({ page }) => {
    const held: (() => Promise<void>)[] = [];
    let holding = true;
    await page.route(laterChunks, (route) => (holding ? void held.push(() => route.continue()) : route.continue()));
    await page.setViewportSize(viewport);
    await page.goto(address);
    await page.locator(ready).first().waitFor();
    // The page has drawn what it reads (rows, counts) once its text stops changing.
    await page.waitForTimeout(500);
    const boxes = () =>
      page.evaluate(() =>
        [...document.querySelectorAll("body *")].map((element) => {
          const style = getComputedStyle(element);
          const box = element.getBoundingClientRect();
          return `${element.tagName}.${String(element.getAttribute("class"))} ${box.x},${box.y} ${box.width}×${box.height} ${style.color} ${style.backgroundColor} ${style.font}`;
        }),
      );
    const before = await boxes();
    expect(held.length).toBeGreaterThan(0);
    holding = false;
    await Promise.all(held.map((release) => release()));
    // The last of them, with its style sheet applied.
    await page.waitForFunction(() => (document.querySelector('link[href*="ImportWizard-"][href$=".css"]') as HTMLLinkElement | null)?.sheet);
    expect(await boxes()).toEqual(before);
  });
}
