import type { AddressInfo } from "node:net";
import { resolve } from "node:path";
import puppeteer, { type Browser } from "puppeteer-core";
import { preview, type PreviewServer } from "vite";
import { afterAll, beforeAll, describe, expect, test } from "vitest";
import { type LayoutDriver, layoutPass } from "../layout/pass";
import { layoutScreens, windows } from "../layout/screens";

const repository = resolve(import.meta.dirname, "../..");
let server: PreviewServer;
let browser: Browser;
let base: string;

beforeAll(async () => {
  server = await preview({ root: repository, logLevel: "silent", preview: { host: "127.0.0.1", port: 0 } });
  base = `http://127.0.0.1:${(server.httpServer.address() as AddressInfo).port}/`;
  // Debian's Firefox ESR as it is installed; FIREFOX names another.
  browser = await puppeteer.launch({ browser: "firefox", executablePath: process.env.FIREFOX ?? "/usr/bin/firefox-esr", headless: true });
});

afterAll(async () => {
  await browser?.close();
  await server?.close();
});

describe("layouts at every window and text size in Firefox", () => {
  for (const screen of layoutScreens) {
    test.concurrent(`${screen.name} holds`, async () => {
      // A context of its own: a fresh notebook for every screen.
      const context = await browser.createBrowserContext();
      const page = await context.newPage();
      const driver: LayoutDriver = {
        windows,
        resize: (width, height) => page.setViewport({ width, height }),
        load: async (route) => {
          await page.goto("about:blank");
          await page.goto(`${base}${route}`);
          await page.waitForSelector("h1");
        },
        run: <T>(body: string) => page.evaluate(`(async () => { ${body} })()`) as Promise<T>,
      };
      try {
        expect(await layoutPass(driver, screen)).toEqual([]);
      } finally {
        await context.close();
      }
    });
  }
});
