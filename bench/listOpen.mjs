// The list page 观象 with a 20,000-record notebook (a third with a draw mention, a
// few tombstones), in Chromium on the browser database: opening the list, from the
// moment its read of the records answers to the first rows painted (page loads).
// A timer queued from an animation frame runs once that frame is painted.
// Prints the median. (A keystroke in its search sheet is in bench/keystrokes.mjs.)
//
//   LANXI_UI_OUT=build/ui-x npx vite build --logLevel warn && LANXI_UI_OUT=build/ui-x node bench/listOpen.mjs
import { load, median, newPage, withChromium } from "./pageBench.mjs";

const runs = Number(process.env.RUNS ?? 9);
const count = 20_000;
const { notebook } = await load("./notebook.ts");
const { builtinSeedingFlags } = await load("../tests/browser/builtinSeeding.ts");
const { putRecordsInPage } = await load("../tests/browser/pageDatabase.ts");
const records = notebook(count);

/** Before the page's own scripts: the time the last read of the records store answered, and the first list rows painted. */
function watchListPaint() {
  const { prototype } = window.IDBObjectStore;
  const getAll = prototype.getAll;
  prototype.getAll = function (...args) {
    const request = getAll.apply(this, args);
    if (this.name === "records") request.addEventListener("success", () => (window.recordsReadAt = performance.now()));
    return request;
  };
  new MutationObserver((_, observer) => {
    if (!document.querySelector(".list-row")) return;
    observer.disconnect();
    window.requestAnimationFrame(() => window.setTimeout(() => (window.listPaintedAt = performance.now())));
  }).observe(document, { childList: true, subtree: true });
}

await withChromium(async ({ browser, base }) => {
  const page = await newPage(browser, { seeded: builtinSeedingFlags });
  await page.goto(`${base}#/`);
  await page.waitForSelector(".tab-bar");
  await page.evaluate(putRecordsInPage, records);
  await page.addInitScript(watchListPaint);

  const opening = [];
  for (let run = 0; run <= runs; run += 1) {
    await page.reload();
    await page.waitForFunction(() => window.listPaintedAt !== undefined);
    // The first load fills the caches; it is left out.
    if (run > 0) opening.push(await page.evaluate(() => window.listPaintedAt - window.recordsReadAt));
  }
  console.log(
    `Chromium, browser database, ${count} records: records read to the list's first rows painted, median ${median(opening).toFixed(0)} ms (of ${runs} loads)`,
  );
});
