import { bundleModule } from "../desktop/bundle";
import { floatingControl, type LayoutScreen, textSizes, windows } from "./screens";

/** What the pass needs of an engine: a fresh page at a route, a window size, and scripts run in the page. */
export interface LayoutDriver {
  /** Which windows this engine is checked at (the host only at the desktop sizes). */
  windows: readonly (typeof windows)[number][];
  resize(width: number, height: number): Promise<void>;
  /** Opens the address fragment on a freshly loaded page and waits until the interface has drawn. */
  load(route: string): Promise<void>;
  /** Runs the body of an async function in the page and answers its value. */
  run<T>(body: string): Promise<T>;
}

let probe: Promise<string> | undefined;

/** The probe as one script that defines the global `lanxiLayout`. */
export function probeScript(): Promise<string> {
  probe ??= bundleModule("tests/layout/probe.ts", "lanxiLayout");
  return probe;
}

/**
 * One pass over a screen: at each window size it opens the screen afresh and
 * checks it at every text size; answers every finding of the pass, each naming the
 * window and the text size, so that one run reports them all.
 */
export async function layoutPass(driver: LayoutDriver, screen: LayoutScreen): Promise<string[]> {
  const script = await probeScript();
  const findings: string[] = [];
  for (const window of driver.windows.filter((shown) => shown.desktop || !screen.desktop)) {
    await driver.resize(window.width, window.height);
    await driver.load(screen.route);
    // A window that could not take the size would check another layout than the one named.
    const shown = await driver.run<number>("return innerWidth;");
    if (Math.abs(shown - window.width) > 24) {
      findings.push(`${window.name}: the page is ${shown} px wide, not ${window.width}`);
      continue;
    }
    const failed = await driver.run<string | null>(`${script}\nreturn lanxiLayout.open(${JSON.stringify(screen.steps)});`);
    if (failed) {
      findings.push(`${window.name}: could not open the screen: ${failed}`);
      continue;
    }
    const found = await driver.run<string[]>(`${script}\nreturn lanxiLayout.check(${JSON.stringify(textSizes)}, ${JSON.stringify(floatingControl)});`);
    findings.push(...found.map((finding) => `${window.name}, ${finding}`));
  }
  return findings;
}
