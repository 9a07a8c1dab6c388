// The number view 术普 with 20,000 records: opening the page (the hash set to
// #/numbers, up to the grid painted with its counts, the reading of the records
// included) and switching kind or part (a press, up to the next painted frame).
// Each figure is printed twice: up to style and layout done, and up to the next
// painted frame (which waits for the display's next frame, up to 16.7 ms). In
// Chromium the part after the records are read is also shown apart: the page's
// computations over the records (index, kind counts, grid, detail) timed in the
// page, plus an open of an empty notebook (the rendering and painting alone).
// In Chromium, on a stand-in desktop bridge that answers store.json at once:
//   LANXI_UI_OUT=build/ui-x npx vite build --logLevel warn && LANXI_UI_OUT=build/ui-x node bench/numbersPage.mjs
// In the desktop host (the automation build of that interface, under Xvfb):
//   LANXI_HOST_BUILD=build/host-x/host xvfb-run -a dbus-run-session -- node bench/numbersPage.mjs --desktop
import { execFileSync } from "node:child_process";
import { mkdtempSync, writeFileSync } from "node:fs";
import { tmpdir } from "node:os";
import { join } from "node:path";
import { fileURLToPath } from "node:url";
import { chromium } from "playwright-core";
import { build, preview, runnerImport } from "vite";
import { median } from "./firstFrame.mjs";

const runs = Number(process.env.RUNS ?? 15);
const count = 20_000;
const switches = [
  ".kind-chip.is-hk",
  ".kind-chip.is-fc",
  ".kind-chip.is-dlt",
  ".kind-chip.is-aomen",
  ".segmented-option:nth-child(2)",
  ".segmented-option:nth-child(1)",
];

/** In the page: the probes the bench calls, each answering [ms to layout done, ms to the next painted frame]. */
function installProbe() {
  const painted = () => new Promise((done) => window.requestAnimationFrame(() => window.setTimeout(done)));
  const until = (test) =>
    new Promise((done) => {
      if (test()) return done();
      const observer = new MutationObserver(() => test() && (observer.disconnect(), done()));
      observer.observe(document.documentElement, { subtree: true, childList: true, attributes: true });
    });
  const timed = async (start) => {
    void document.body.offsetHeight; // style and layout of the new content
    const laidOut = performance.now();
    await painted();
    return [laidOut - start, performance.now() - start];
  };
  window.numbersBench = {
    async open() {
      const start = performance.now();
      window.location.hash = "#/numbers";
      await until(() => document.querySelector(".numbers-grid:not(.is-loading)"));
      return timed(start);
    },
    async leave() {
      window.location.hash = "#/";
      await until(() => !document.querySelector(".numbers-page"));
      await painted();
    },
    async press(selector) {
      const target = document.querySelector(selector);
      const start = performance.now();
      target.click();
      await null; // Preact renders in a microtask queued by the press
      if (target.getAttribute("aria-checked") !== "true") throw new Error(`${selector} was not chosen`);
      return timed(start);
    },
  };
}

/** One module of the interface as a script that sets `window[name]`, for timing its functions in the page. */
async function moduleScript(path, name) {
  const built = await build({
    configFile: false,
    logLevel: "silent",
    build: { write: false, lib: { entry: here(path), formats: ["iife"], name, fileName: name } },
  });
  const [first] = Array.isArray(built) ? built : [built];
  return `${first.output.find((item) => item.type === "chunk").code}\nwindow.${name} = ${name};`;
}

/** In the page: the median time of the page's computations over the records, as it runs them when they arrive. */
function timeComputations(records) {
  const { initialNumbersView, numberCells, numberDetail, readNumberSources, takeFirstEntry } = window.numbersView;
  const times = [];
  for (let run = 0; run < 15; run += 1) {
    const start = performance.now();
    const { index } = readNumberSources(records);
    const { selection } = takeFirstEntry(initialNumbersView, index);
    numberCells(index, selection);
    numberDetail(index, selection);
    times.push(performance.now() - start);
  }
  return times.sort((a, b) => a - b)[7];
}

/** Runs the probes through `call(name, argument)` and prints the medians. */
async function measure(label, { call }) {
  const opens = [];
  for (let run = 0; run < runs; run += 1) {
    opens.push(await call("open"));
    await call("leave");
  }
  await call("open");
  const presses = [];
  for (let run = 0; run < runs; run += 1) for (const selector of switches) presses.push(await call("press", selector));
  const figure = (list, part) => median(list.map((times) => times[part])).toFixed(1);
  console.log(`${label}, ${count} records: open to layout ${figure(opens, 0)} ms, to painted grid ${figure(opens, 1)} ms (median of ${runs})`);
  console.log(
    `${label}, ${count} records: kind or part switch to layout ${figure(presses, 0)} ms, to painted frame ${figure(presses, 1)} ms (median of ${presses.length})`,
  );
}

const here = (path) => fileURLToPath(new URL(path, import.meta.url));
const { notebook } = (await runnerImport(here("./notebook.ts"))).module;
const records = notebook(count);
const storeText = (rows) => JSON.stringify({ format: "lanxi-store", version: 1, records: rows, tags: [], updated_at: "2026-01-01T00:00:00.000Z" });

/**
 * Every figure for one way of running the interface: `start(store text)` answers
 * a session on "#/" with the probe installed: `call(probe, argument)`,
 * `addScript(code)`, `evaluate(function, argument)` and `close()`.
 */
async function report(label, start) {
  const full = await start(storeText(records));
  await measure(label, full);
  await full.addScript(await moduleScript("../interface/lottery/numbersView.ts", "numbersView"));
  const computations = await full.evaluate(
    timeComputations,
    records.filter((row) => !row.deleted_at),
  );
  console.log(`${label}, ${count} records: the page's computations over the read records ${computations.toFixed(1)} ms (median of 15)`);
  await full.close();
  const empty = await start(storeText([]));
  const opens = [];
  for (let run = 0; run < runs; run += 1) {
    opens.push(await empty.call("open"));
    await empty.call("leave");
  }
  await empty.close();
  console.log(`${label}, empty notebook: open to painted grid ${median(opens.map((times) => times[1])).toFixed(1)} ms (median of ${runs})`);
}

if (process.argv.includes("--desktop")) {
  const { startHost } = (await runnerImport(here("../tests/desktop/webdriver.ts"))).module;
  const { waitForText, goTo } = (await runnerImport(here("../tests/desktop/pageScripts.ts"))).module;
  // A first start seeds the built-in records once; each notebook then replaces them on disk.
  const dataHome = mkdtempSync(join(tmpdir(), "lanxi-numbers-bench-"));
  const first = await startHost({ dataHome });
  await first.run(waitForText, ".pc-workspace");
  await first.close();
  await report("desktop host", async (text) => {
    writeFileSync(join(dataHome, "com.chengchuan.mingjian", "store.json"), text);
    const host = await startHost({ dataHome });
    await host.run(waitForText, ".pc-workspace");
    await host.run(goTo, "#/");
    await host.run(`(${installProbe})(); arguments[0](null);`);
    return {
      call: (name, argument) => host.run(`const [argument, done] = arguments; window.numbersBench[${JSON.stringify(name)}](argument).then(done);`, argument),
      addScript: (code) => host.run(`${code}\narguments[0](null);`),
      evaluate: (fn, argument) => host.run(`arguments[1]((${fn})(arguments[0]));`, argument),
      close: () => host.close(),
    };
  });
} else {
  const server = await preview({ preview: { host: "127.0.0.1", port: 0 }, logLevel: "silent" });
  const executablePath = process.env.CHROMIUM ?? execFileSync("sh", ["-c", "command -v chromium"], { encoding: "utf8" }).trim();
  const browser = await chromium.launch({ executablePath, args: ["--disable-gpu", "--no-first-run"] });
  try {
    await report("Chromium", async (text) => {
      const page = await browser.newPage({ viewport: { width: 1280, height: 840 } });
      await page.addInitScript((text) => {
        window.lanxiHost = { invoke: async (command) => (command === "load_store" ? text : null) };
      }, text);
      await page.addInitScript(installProbe);
      await page.goto(`${server.resolvedUrls.local[0]}#/`);
      await page.waitForSelector(".tab-bar");
      return {
        call: (name, argument) => page.evaluate(([name, argument]) => window.numbersBench[name](argument), [name, argument]),
        addScript: (content) => page.addScriptTag({ content }),
        evaluate: (fn, argument) => page.evaluate(fn, argument),
        close: () => page.close(),
      };
    });
  } finally {
    await browser.close();
    await server.close();
  }
}
