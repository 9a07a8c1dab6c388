import { expect, type Page } from "@playwright/test";
import { probeScript } from "../layout/pass";
import { type LayoutScreen, layoutScreens } from "../layout/screens";

/** A screen of the interface, reached from a fresh page on the built-in notebook. */
export interface Screen {
  name: string;
  open: (page: Page) => Promise<void>;
  /** Shown only in the desktop window (at least 960 × 640), never on a phone. */
  desktop?: true;
}

/** A layer over a screen (a sheet, a dialog, a viewer) and the selector that holds it. */
export interface Layer extends Screen {
  selector: string;
}

/** Chooses the theme and text size before the page's own head script reads them. */
export async function chooseAppearance(page: Page, theme: string, size = "normal"): Promise<void> {
  await page.addInitScript((settings) => localStorage.setItem("lanxi.settings", JSON.stringify(settings)), { theme, size });
}

/** Opens the screen as the layout pass does: its route on a fresh page, then its steps, run in the page. */
async function openScreen(page: Page, screen: LayoutScreen): Promise<void> {
  await page.goto(`/${screen.route}`);
  await expect(page.locator("h1").first()).toBeVisible();
  const failed = await page.evaluate<string | null>(`(async () => { ${await probeScript()}
    return lanxiLayout.open(${JSON.stringify(screen.steps)}); })()`);
  if (failed) throw new Error(`could not open ${screen.name}: ${failed}`);
}

function reachable(screen: LayoutScreen): Screen {
  const open = (page: Page) => openScreen(page, screen);
  return screen.desktop ? { name: screen.name, open, desktop: true } : { name: screen.name, open };
}

// The layout pass's own screens of long texts are left to it.
const shown = layoutScreens.filter((screen) => !screen.longTexts);

/** Every route, and the levels of the pages that have them, as a reader reaches them. */
export const screens: readonly Screen[] = shown.filter((screen) => !screen.layer).map(reachable);

/** The layers over the screens; each is checked on its own. */
export const layers: readonly Layer[] = shown.flatMap((screen) => (screen.layer ? [{ ...reachable(screen), selector: screen.layer }] : []));
