// The number view 术普 with 20,000 records: opening the page (the hash set to
// #/numbers, up to the grid painted with its counts, the reading of the records
// included); switching the kind is in bench/keystrokes.mjs. The open is printed
// twice: up to style and layout done, and up to the next painted frame (which
// waits for the display's next frame, up to 16.7 ms). In Chromium the part after
// the records are read is also shown apart: the page's computations over the
// records (index, kind counts, grid, detail) timed in the page, plus an open of an empty notebook (the rendering and painting alone).
// In Chromium, on a stand-in desktop bridge that answers store.json at once:
//   LANXI_UI_OUT=build/ui-x npx vite build --logLevel warn && LANXI_UI_OUT=build/ui-x node bench/numbersPage.mjs
// In the desktop host (the automation build of that interface, under Xvfb):
//   LANXI_HOST_BUILD=build/host-x/host xvfb-run -a dbus-run-session -- node bench/numbersPage.mjs --desktop
import { build } from "vite";
import { hostAvailable, hostProbeCall, here, load, median, newPage, probesFor, storeText, untilSelector, withChromium, withHost } from "./pageBench.mjs";

const runs = Number(process.env.RUNS ?? 15);
const count = 20_000;

/** In the page, over `window.pageProbes`: the probes the bench calls, each answering [ms to layout done, ms to the next painted frame]. */
function installProbe() {
  const { open, leave } = window.pageProbes;
  window.numbersBench = {
    open: () => open("#/numbers", ".numbers-grid:not(.is-loading)"),
    leave: () => leave("#/", ".numbers-page"),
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
  const figure = (part) => median(opens.map((times) => times[part])).toFixed(1);
  console.log(`${label}, ${count} records: open to layout ${figure(0)} ms, to painted grid ${figure(1)} ms (median of ${runs})`);
}

const { notebook } = await load("./notebook.ts");
const records = notebook(count);

/**
 * Every figure for one way of running the interface: `session(store text, use)`
 * runs `use` with a session on "#/" with the probe installed: `call(probe,
 * argument)`, `addScript(code)` and `evaluate(function, argument)`.
 */
async function report(label, session) {
  await session(storeText(records), async (full) => {
    await measure(label, full);
    await full.addScript(await moduleScript("../interface/lottery/numbersView.ts", "numbersView"));
    const computations = await full.evaluate(
      timeComputations,
      records.filter((row) => !row.deleted_at),
    );
    console.log(`${label}, ${count} records: the page's computations over the read records ${computations.toFixed(1)} ms (median of 15)`);
  });
  const opens = [];
  await session(storeText([]), async (empty) => {
    for (let run = 0; run < runs; run += 1) {
      opens.push(await empty.call("open"));
      await empty.call("leave");
    }
  });
  console.log(`${label}, empty notebook: open to painted grid ${median(opens.map((times) => times[1])).toFixed(1)} ms (median of ${runs})`);
}

if (process.argv.includes("--desktop")) {
  if (!hostAvailable()) throw new Error("the desktop host needs a display and the automation build LANXI_HOST_BUILD names");
  await report("desktop host", (store, use) =>
    withHost({ store, seedFirst: true }, async (host) => {
      await host.run(untilSelector, ".pc-workspace");
      await host.run(`location.hash = "#/"; ${untilSelector}`, ".tab-bar");
      await host.run(probesFor.host(installProbe));
      return use({
        call: (name, argument) => host.run(hostProbeCall("numbersBench", name), argument),
        addScript: (code) => host.run(`${code}\narguments[0](null);`),
        evaluate: (fn, argument) => host.run(`arguments[1]((${fn})(arguments[0]));`, argument),
      });
    }),
  );
} else {
  await withChromium(({ browser, base }) =>
    report("Chromium", async (store, use) => {
      const page = await newPage(browser, { store });
      await probesFor.chromium(page, installProbe);
      await page.goto(`${base}#/`);
      await page.waitForSelector(".tab-bar");
      try {
        return await use({
          call: (name, argument) => page.evaluate(([name, argument]) => window.numbersBench[name](argument), [name, argument]),
          addScript: (content) => page.addScriptTag({ content }),
          evaluate: (fn, argument) => page.evaluate(fn, argument),
        });
      } finally {
        await page.close();
      }
    }),
  );
}
