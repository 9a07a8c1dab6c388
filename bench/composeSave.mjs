// From pressing "保存" on the compose page to the new record's page painted, with a
// 5,000-record notebook: in Chromium on the browser database and on a stand-in
// desktop bridge (the whole document is serialised for every save, the stand-in
// writes nothing), and in the desktop host on its real data file. Each run writes
// one more record; prints the median of the runs.
//
//   LANXI_UI_OUT=build/ui-x npx vite build --logLevel warn && LANXI_UI_OUT=build/ui-x node bench/composeSave.mjs
//   … && LANXI_HOST_BUILD=build/host/host xvfb-run -a -s "-screen 0 1600x1000x24" dbus-run-session -- node bench/composeSave.mjs
import { hostAvailable, load, median, newPage, storeText, untilSelector, withChromium, withHost } from "./pageBench.mjs";

const runs = Number(process.env.RUNS ?? 15);
const count = 5_000;
const { notebook } = await load("./notebook.ts");
const { builtinSeedingFlags } = await load("../tests/browser/builtinSeeding.ts");
const { putRecordsInPage } = await load("../tests/browser/pageDatabase.ts");
const records = notebook(count);

/**
 * In the page, once the form is filled: watches for the press of "保存" and for the
 * record page's text, and answers the milliseconds between the press and the
 * frame after the record page appeared (a timer queued from that frame runs once
 * it is painted).
 */
const pressAndWatch = `const done = arguments[arguments.length - 1];
  const save = [...document.querySelectorAll("button")].find((button) => button.textContent.trim() === "保存");
  let pressed = 0;
  document.addEventListener("click", (event) => { if (event.target === save) pressed = performance.now(); }, { capture: true, once: true });
  new MutationObserver((_, observer) => {
    if (!document.querySelector(".record-content")) return;
    observer.disconnect();
    requestAnimationFrame(() => setTimeout(() => done(performance.now() - pressed)));
  }).observe(document.body, { childList: true, subtree: true });
  save.click();`;

/** Opens a new compose form and fills it through the page's own input events. */
const fillForm = `const [index, done] = arguments;
  location.hash = "#/new?type=hk&role=special";
  const look = () => {
    const description = document.querySelector(".compose-description");
    const number = document.querySelector(".number-box");
    if (!description || !number) return setTimeout(look, 20);
    description.value = "测一次保存 " + index;
    description.dispatchEvent(new Event("input", { bubbles: true }));
    number.value = "7";
    number.dispatchEvent(new Event("input", { bubbles: true }));
    setTimeout(() => done(true), 50);
  };
  look();`;

/** Runs fill-and-save `runs` times (after one warm-up) through `run(script, ...args)`; answers the median. */
async function measure(run) {
  const times = [];
  for (let index = 0; index <= runs; index += 1) {
    await run(fillForm, index);
    const time = await run(pressAndWatch);
    if (index > 0) times.push(time);
  }
  return median(times);
}

async function benchChromium({ browser, base }) {
  const runIn =
    (page) =>
    (script, ...args) =>
      page.evaluate(`new Promise((resolve) => { (function () { ${script} }).apply(null, [...${JSON.stringify(args)}, resolve]); })`);
  const web = await newPage(browser, { seeded: builtinSeedingFlags });
  await web.goto(base);
  await web.waitForSelector(".tab-bar");
  await web.evaluate(putRecordsInPage, records);
  await web.reload();
  await web.waitForSelector(".tab-bar");
  console.log(`Chromium, browser database, ${count} records: 保存 to the record page painted ${(await measure(runIn(web))).toFixed(0)} ms (median of ${runs})`);

  const desktop = await newPage(browser, { seeded: builtinSeedingFlags, store: storeText(records) });
  await desktop.goto(`${base}#/`);
  await desktop.waitForSelector(".tab-bar");
  console.log(
    `Chromium, stand-in desktop bridge, ${count} records: 保存 to the record page painted ${(await measure(runIn(desktop))).toFixed(0)} ms (median of ${runs})`,
  );
}

async function benchDesktop(host) {
  await host.run(untilSelector, ".pc-workspace");
  const time = await measure((script, ...args) => host.run(script, ...args));
  console.log(`desktop host, ${count} records plus the 1,189 built-in ones: 保存 to the record page painted ${time.toFixed(0)} ms (median of ${runs})`);
}

await withChromium(benchChromium);
// The host's first start seeds the built-in records beside the notebook's.
if (hostAvailable()) await withHost({ store: storeText(records) }, benchDesktop);
else console.log("desktop host: skipped (needs a host build and a display; see the command above)");
