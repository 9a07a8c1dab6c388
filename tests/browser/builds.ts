import { existsSync } from "node:fs";
import { resolve } from "node:path";

/** The port of the formal build's server; the demonstration build's is the next one. */
export function testPort(): number {
  return Number(process.env.LANXI_TEST_PORT ?? 4173);
}

/** The folder of the demonstration build (`VITE_LANXI_DEMO=1`), beside the formal build's. */
export const demoBuildFolder = `${process.env.LANXI_UI_OUT ?? "build/interface"}-demo`;

/**
 * The address of the demonstration build, for tests of what only it shows.
 *
 * @example
 *   await page.goto(`${demoBaseUrl()}#/settings`);
 */
export function demoBaseUrl(): string {
  return `http://127.0.0.1:${testPort() + 1}/`;
}

/** Whether the demonstration build was made (`make test-browser` makes it). */
export function hasDemoBuild(): boolean {
  return existsSync(resolve(import.meta.dirname, "../..", demoBuildFolder, "index.html"));
}
