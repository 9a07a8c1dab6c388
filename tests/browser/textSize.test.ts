import { expect, test } from "@playwright/test";
import { screens } from "./screens";

const sizes = ["normal", "large", "xlarge", "xxlarge"];
// The desktop window and the phone; the browser's zoom of 200 % halves the desktop window's CSS width and height
// (a phone at 200 % would be 195 CSS pixels wide, below the 320 of WCAG's reflow, and is not asked for).
const windows = [
  { name: "1280 × 840", width: 1280, height: 840 },
  { name: "390 × 844", width: 390, height: 844 },
  { name: "1280 × 840 at 200 %", width: 640, height: 420 },
];

test.describe("every text size and the browser's zoom", () => {
  for (const screen of screens) {
    test(`${screen.name} never scrolls sideways`, async ({ page }) => {
      await screen.open(page);
      const wide: string[] = [];
      for (const window of screen.desktop ? windows.filter((shown) => shown.width !== 390) : windows) {
        await page.setViewportSize(window);
        for (const size of sizes) {
          const found = await page.evaluate(async (chosen) => {
            document.documentElement.dataset.size = chosen;
            await new Promise((settled) => requestAnimationFrame(() => requestAnimationFrame(settled)));
            const root = document.documentElement;
            if (root.scrollWidth <= root.clientWidth) return null;
            // The outermost elements that reach past the window's right edge, to say what is too wide.
            const past = [...document.querySelectorAll<HTMLElement>("body *")].filter(
              (element) => element.getBoundingClientRect().right > root.clientWidth + 1,
            );
            const outermost = past.filter((element) => !past.some((other) => other !== element && other.contains(element)));
            return `${root.scrollWidth} > ${root.clientWidth}: ${outermost
              .slice(0, 3)
              .map((element) => `${element.tagName.toLowerCase()}.${[...element.classList].join(".")}`)
              .join(", ")}`;
          }, size);
          if (found) wide.push(`${window.name}, ${size}: ${found}`);
        }
      }
      expect(wide).toEqual([]);
    });
  }
});
