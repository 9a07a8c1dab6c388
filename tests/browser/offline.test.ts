import { expect, test, type Page } from "@playwright/test";
import { storedRecord } from "../fixtures/records";
import { skipBuiltinSeeding } from "./builtinSeeding";
import { putRecordsInPage } from "./pageDatabase";

// The browser build's own service worker, which the other tests keep out.
test.use({ serviceWorkers: "allow" });

const content = "离线时也在的一条记录";

/** Opens the build once online with one record of ours, and waits until its worker has kept the build. */
async function visitOnline(page: Page) {
  await skipBuiltinSeeding(page);
  await page.goto("/#/");
  await expect(page.locator(".page-header-description")).toHaveText("还没有记录");
  await page.evaluate(putRecordsInPage, [storedRecord({ id: "rec.offline", shu: 9, content })]);
  await page.evaluate(async () => {
    await navigator.serviceWorker.ready;
  });
  await page.reload();
  await expect(page.getByText(content)).toBeVisible();
}

/** Whether the page reaches the server with a request that its worker leaves to the network. */
const reachesServer = (page: Page) =>
  page.evaluate(() =>
    fetch(`./index.html?probe=${Date.now()}`).then(
      () => true,
      () => false,
    ),
  );

test("after one visit the interface opens offline with its data", async ({ page, context }) => {
  await visitOnline(page);
  await context.setOffline(true);
  expect(await reachesServer(page)).toBe(false);
  await page.reload();
  await expect(page.getByText(content)).toBeVisible();
  expect(await page.evaluate(() => navigator.serviceWorker.controller?.scriptURL)).toMatch(/\/sw\.js\?deployment=$/);
  // One cache, of this build at the site's root (no deployment suffix).
  expect(await page.evaluate(() => caches.keys())).toEqual([expect.stringMatching(/^lanxi-offline:[0-9a-f]{16}$/)]);
});

test("the online editor page is never kept for offline use", async ({ page, context }) => {
  await visitOnline(page);
  await context.setOffline(true);
  await expect(page.goto("/viewer.html")).rejects.toThrow(/ERR_INTERNET_DISCONNECTED/);
});

test("the web manifest names the standalone Chinese application with its icons", async ({ page, request }) => {
  await page.goto("/");
  const href = await page.locator('link[rel="manifest"]').getAttribute("href");
  const manifest = await (await request.get(new URL(href ?? "", page.url()).href)).json();
  expect(manifest).toMatchObject({ name: "澄川札记", lang: "zh-CN", display: "standalone", start_url: "./", theme_color: "#FFFFFF" });
  for (const icon of manifest.icons as { src: string; type: string }[]) {
    const answer = await request.get(new URL(icon.src, page.url()).href);
    expect(answer.headers()["content-type"], icon.src).toContain(icon.type);
  }
});
