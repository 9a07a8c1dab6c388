import { expect, test, type Page } from "@playwright/test";
import { layers, screens } from "./screens";

/**
 * Scrolls the area by two windows, waits for the back-to-top control that this
 * shows, presses it and answers how far the area was from its top right after the press.
 */
async function pressBackToTop(page: Page, area: string | null): Promise<number> {
  await page.evaluate((selector) => {
    const scroller = selector ? document.querySelector(selector) : document.scrollingElement;
    if (!scroller) throw new Error(`no ${selector}`);
    scroller.scrollTop = innerHeight * 2;
    if (scroller.scrollTop === 0) throw new Error("the area does not scroll");
  }, area);
  await expect(page.getByRole("button", { name: "返回顶部" })).toBeVisible();
  return page.evaluate((selector) => {
    const scroller = selector ? document.querySelector(selector) : document.scrollingElement;
    document.querySelector<HTMLButtonElement>("button[aria-label='返回顶部']")?.click();
    return scroller?.scrollTop ?? -1;
  }, area);
}

const places = [
  { name: "a page", address: "#/", area: null },
  { name: "the workspace", address: "#/pc", area: ".pc-table" },
];

test.describe("the back-to-top control", () => {
  for (const { name, address, area } of places) {
    test(`on ${name} glides to the top, and jumps there for a reader who asked for less motion`, async ({ page }) => {
      await page.goto(`/${address}`);
      await expect(page.locator(".list-row, .pc-records tbody tr").nth(20)).toBeVisible();
      // Hidden at the top, where it would only cover what lies under it.
      await expect(page.getByRole("button", { name: "返回顶部" })).toHaveCount(0);
      expect(await pressBackToTop(page, area)).toBeGreaterThan(0);

      await page.emulateMedia({ reducedMotion: "reduce" });
      expect(await pressBackToTop(page, area)).toBe(0);
    });
  }
});

// Everything that moves by CSS (the sheets sliding in, the chevrons turning) stands still.
test("with less motion asked for, no element of any screen or layer has a transition or an animation", async ({ page }) => {
  test.slow();
  await page.emulateMedia({ reducedMotion: "reduce" });
  const moving: string[] = [];
  for (const shown of [...screens, ...layers]) {
    await page.goto("about:blank");
    await shown.open(page);
    const found = await page.evaluate(() =>
      [...document.querySelectorAll("*")].flatMap((element) => {
        const style = getComputedStyle(element);
        const longest = Math.max(...`${style.transitionDuration},${style.animationDuration}`.split(",").map((part) => Number.parseFloat(part) || 0));
        return longest > 0.001 ? [`${element.tagName.toLowerCase()}.${[...element.classList].join(".")} (${longest}s)`] : [];
      }),
    );
    moving.push(...found.map((line) => `${shown.name}: ${line}`));
  }
  expect(moving).toEqual([]);
});
