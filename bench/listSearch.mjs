// The list page 观象 with a 20,000-record notebook (a third with a draw mention, a
// few tombstones):
//  - opening the list: from the moment its read of the records answers to the first
//    rows painted, in Chromium on the browser database (page loads);
//  - one keystroke in the search sheet: from the input event to the next painted
//    frame, over queries typed character by character and cleared again (results
//    rise and fall from every record to a few), in Chromium with real key presses,
//    and in the desktop host with input events dispatched in the page.
// A timer queued from an animation frame runs once that frame is painted.
// Prints medians and the 90th percentiles.
//
//   LANXI_UI_OUT=build/ui-x npx vite build --logLevel warn && LANXI_UI_OUT=build/ui-x node bench/listSearch.mjs
//   … && LANXI_HOST_BUILD=build/host/host xvfb-run -a -s "-screen 0 1600x1000x24" dbus-run-session -- node bench/listSearch.mjs
import { setTimeout as sleep } from "node:timers/promises";
import { hostAvailable, load, median, newPage, storeText, untilSelector, withChromium, withHost } from "./pageBench.mjs";

const runs = Number(process.env.RUNS ?? 9);
const rounds = Number(process.env.ROUNDS ?? 3);
const typingPauseMs = 250;
const count = 20_000;
const { notebook } = await load("./notebook.ts");
const { builtinSeedingFlags } = await load("../tests/browser/builtinSeeding.ts");
const { putRecordsInPage } = await load("../tests/browser/pageDatabase.ts");
const records = notebook(count);

/** The keystrokes of one round: characters typed one by one, "clear" selects the field's text and deletes it. */
const keystrokes = ["0", "5", " ", "鸟", "clear", "1", "2", "clear", "飞", "走", " ", "鸟", "clear", "7", "clear"];

const percentile = (values, share) => [...values].sort((a, b) => a - b)[Math.min(values.length - 1, Math.floor(values.length * share))];
const figures = (values) => `median ${median(values).toFixed(1)} ms, 90th percentile ${percentile(values, 0.9).toFixed(1)} ms (${values.length} keystrokes)`;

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

/**
 * In the page: times every input event of the search field to the frame painted
 * after it (window.keystrokeTimes), and to the frame painted after the rows
 * behind the sheet changed for it (window.rowsTimes).
 */
const watchKeystrokes = `window.keystrokeTimes = [];
  window.rowsTimes = [];
  let typedAt;
  const painted = (times, started) => requestAnimationFrame(() => setTimeout(() => times.push(performance.now() - started)));
  document.addEventListener("input", (event) => {
    typedAt = event.timeStamp;
    painted(window.keystrokeTimes, typedAt);
  }, { capture: true });
  const rows = (node) => node instanceof Element ? node.closest(".search-results, .list-groups, .empty-state") : node.parentElement && rows(node.parentElement);
  new MutationObserver((mutations) => {
    if (typedAt === undefined || !mutations.some((mutation) => rows(mutation.target) || [...mutation.addedNodes].some(rows))) return;
    painted(window.rowsTimes, typedAt);
    typedAt = undefined;
  }).observe(document.body, { childList: true, subtree: true, characterData: true });`;

async function benchChromium({ browser, base }) {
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

  await page.getByRole("button", { name: "打开号码搜索" }).click();
  const field = page.getByRole("dialog").getByRole("searchbox");
  await field.waitFor();
  await page.evaluate(watchKeystrokes);
  let expected = 0;
  for (let round = 0; round < rounds; round += 1) {
    for (const key of keystrokes) {
      if (key === "clear") {
        await page.keyboard.press("Control+A");
        await page.keyboard.press("Backspace");
      } else if (/^[ -~]$/.test(key)) await page.keyboard.press(key === " " ? "Space" : key);
      else await page.keyboard.insertText(key);
      expected += 1;
      await page.waitForFunction((length) => window.keystrokeTimes.length >= length, expected);
      // A typing pace: the rows behind the sheet follow before the next key.
      await page.waitForTimeout(typingPauseMs);
    }
  }
  const times = await page.evaluate(() => window.keystrokeTimes);
  console.log(`Chromium, ${count} records: one keystroke in the search sheet to the painted frame, ${figures(times)}`);
  console.log(
    `Chromium, ${count} records: one keystroke to the rows behind the sheet painted (they wait for a pause in typing), ${figures(await page.evaluate(() => window.rowsTimes))}`,
  );

  // The floor of this measure on this machine: the same keystrokes into a bare field.
  const bare = await newPage(browser);
  await bare.setContent("<input>");
  await bare.focus("input");
  await bare.evaluate(watchKeystrokes);
  for (let index = 1; index <= 45; index += 1) {
    await bare.keyboard.press(String(index % 10));
    await bare.waitForFunction((length) => window.keystrokeTimes.length >= length, index);
  }
  console.log(`Chromium, a focused field on a bare page (the floor of this measure): ${figures(await bare.evaluate(() => window.keystrokeTimes))}`);
}

/** In the host's page: types one keystroke into the search field as an input event and answers once it was timed. */
const typeInHost = `const [selector, key, done] = arguments;
  const field = document.querySelector(selector);
  const before = window.keystrokeTimes.length;
  field.value = key === "clear" ? "" : field.value + key;
  field.dispatchEvent(new InputEvent("input", { bubbles: true, inputType: key === "clear" ? "deleteContentBackward" : "insertText", data: key }));
  const look = () => (window.keystrokeTimes.length > before ? done(true) : setTimeout(look, 5));
  look();`;

async function benchDesktop(host) {
  await host.run(`location.hash = "#/"; ${untilSelector}`, ".list-row");
  await host.run(`document.querySelector(".search-bar").click(); ${watchKeystrokes}; ${untilSelector}`, ".search-field input");
  for (let round = 0; round < rounds; round += 1) {
    for (const key of keystrokes) {
      await host.run(typeInHost, ".search-field input", key);
      await sleep(typingPauseMs);
    }
  }
  const times = await host.run(`arguments[0](window.keystrokeTimes)`);
  console.log(`desktop host, ${count} records plus the 1,189 built-in ones: one keystroke in the search sheet to the painted frame, ${figures(times)}`);
  console.log(`desktop host: one keystroke to the rows behind the sheet painted, ${figures(await host.run(`arguments[0](window.rowsTimes)`))}`);

  // The floor of this measure in the host: the same input events on a focused field
  // of a bare page in the same web view (a change to a focused field costs the web
  // view far more than one to a field without the focus).
  await host.run(`const done = arguments[0];
    document.documentElement.innerHTML = "<head></head><body><input class=bench-field></body>";
    document.querySelector(".bench-field").focus();
    window.keystrokeTimes = [];
    done(true);`);
  for (let index = 1; index <= 45; index += 1) {
    await host.run(typeInHost, ".bench-field", String(index % 10));
    await sleep(typingPauseMs / 5);
  }
  console.log(`desktop host, a focused field on a bare page (the floor of this measure): ${figures(await host.run(`arguments[0](window.keystrokeTimes)`))}`);
}

await withChromium(benchChromium);
// The host's first start seeds the built-in records beside the notebook's.
if (hostAvailable()) await withHost({ store: storeText(records) }, benchDesktop);
else console.log("desktop host: skipped (needs a host build and a display; see the command above)");
