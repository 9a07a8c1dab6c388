// The desktop workspace with 20,000 records: opening it (the hash set to #/pc,
// up to the first table page painted, the reading of the records included),
// switching table pages (a press of "下一页" / "上一页", up to the next painted
// frame) and one keystroke in the search sheet's field (the table behind and the
// sheet's count updated, up to the next painted frame). Each figure is printed
// twice: up to style and layout done, and up to the next painted frame (which
// waits for the display's next frame, up to 16.7 ms).
// In Chromium, on a stand-in desktop bridge that answers store.json at once:
//   LANXI_UI_OUT=build/ui-x npx vite build --logLevel warn && LANXI_UI_OUT=build/ui-x node bench/workspace.mjs
// In the desktop host (the automation build of that interface, under Xvfb), also
// the program's start to its first table page against the bare web-view window
// (bench/bare_webview, of the benchmarks target, e.g. cmake --build build/host-x --target benchmarks):
//   LANXI_HOST_BUILD=build/host-x/host xvfb-run -a -s "-screen 0 1600x1000x24" dbus-run-session -- node bench/workspace.mjs --desktop
import { execFileSync, spawn } from "node:child_process";
import { existsSync, readFileSync } from "node:fs";
import { join } from "node:path";
import {
  hostAvailable,
  hostProbeCall,
  installPageProbes,
  load,
  median,
  newPage,
  probesFor,
  storeText,
  untilSelector,
  withChromium,
  withHost,
} from "./pageBench.mjs";

const runs = Number(process.env.RUNS ?? 15);
const count = 20_000;
// Each step is one keystroke away from the one before: typed characters, then deleted ones.
const queries = ["飞", "飞向", "飞向 ", "飞向 9", "飞向 ", "飞向", "飞", ""];

/** In the page, over `window.pageProbes`: the probes the bench calls, each answering [ms to layout done, ms to the next painted frame]. */
function installProbe() {
  const { painted, until, timed, open, leave } = window.pageProbes;
  const pagerText = () => document.querySelector(".pc-pager-text")?.textContent;
  window.workspaceBench = {
    open: () => open("#/pc", ".pc-records tbody tr"),
    leave: () => leave("#/settings", ".pc-workspace"),
    async turn(step) {
      const before = pagerText();
      const start = performance.now();
      document.querySelectorAll(".pc-pager-button")[step > 0 ? 1 : 0].click();
      await null; // Preact renders in a microtask queued by the press
      if (pagerText() === before) throw new Error("the page did not change");
      return timed(start);
    },
    async openSearch() {
      document.querySelector(".search-bar").click();
      await until(() => document.querySelector(".search-panel input[type=search]"));
      await painted();
    },
    async type(query) {
      const field = document.querySelector(".search-panel input[type=search]");
      const start = performance.now();
      field.value = query;
      field.dispatchEvent(new window.Event("input", { bubbles: true }));
      await null;
      return timed(start);
    },
  };
}

/** Runs the probes through `call(name, argument)` and prints the medians. */
async function measure(label, call) {
  const opens = [];
  for (let run = 0; run < runs; run += 1) {
    await call("leave");
    opens.push(await call("open"));
  }
  const turns = [];
  for (let run = 0; run < runs; run += 1) for (const step of [1, 1, -1, -1]) turns.push(await call("turn", step));
  await call("openSearch");
  const keys = [];
  for (let run = 0; run < runs; run += 1) for (const query of queries) keys.push(await call("type", query));
  const figure = (list, part) => median(list.map((times) => times[part])).toFixed(1);
  const line = (what, list, to) =>
    console.log(`${label}, ${count} records: ${what} to layout ${figure(list, 0)} ms, to ${to} ${figure(list, 1)} ms (median of ${list.length})`);
  line("open #/pc", opens, "painted first table page");
  line("table page switch", turns, "painted frame");
  line("one search keystroke", keys, "painted frame");
}

/** Wall-clock ms when a process of this machine started, from /proc (to the clock tick). */
function processStartedAt(pid) {
  const ticks = Number(execFileSync("getconf", ["CLK_TCK"], { encoding: "utf8" }));
  const bootedAt = Date.now() - Number(readFileSync("/proc/uptime", "utf8").split(" ")[0]) * 1000;
  const startTicks = Number(readFileSync(`/proc/${pid}/stat`, "utf8").split(") ")[1].split(" ")[19]);
  return bootedAt + (startTicks / ticks) * 1000;
}

/**
 * The start of the desktop program on the notebook (its workspace is the start
 * page): from the process start to the first table page painted, over `starts`
 * fresh starts; and the same for the bare web-view window of bench/ (to its
 * first painted frame), when that build is beside the host's.
 */
async function measureStart(starts) {
  const times = [];
  for (let run = 0; run < starts; run += 1) {
    await withHost({ store, seedFirst: true }, async (host) => {
      const pid = execFileSync("pgrep", ["-n", "-f", "chengchuan-mingjian-automation"], { encoding: "utf8" }).trim();
      const paintedAt = await host.run(`const done = arguments[0];
        (${installPageProbes})();
        if (document.querySelector(".pc-records tbody tr")) done(null); // already painted: not timed
        else window.pageProbes.until(() => document.querySelector(".pc-records tbody tr")).then(window.pageProbes.painted).then(() => done(performance.timeOrigin + performance.now()));`);
      if (paintedAt !== null) times.push(paintedAt - processStartedAt(pid));
    });
  }
  const bare = join(process.env.LANXI_HOST_BUILD, "../bench/bare_webview");
  const bareTimes = [];
  for (let run = 0; existsSync(bare) && run <= starts; run += 1) {
    const started = Date.now();
    const bareWindow = spawn(bare, [], { env: { ...process.env, WEBKIT_DISABLE_DMABUF_RENDERER: "1" }, stdio: ["ignore", "pipe", "ignore"] });
    const line = await new Promise((done) => bareWindow.stdout.on("data", (data) => /first-frame-at-ms/.test(data) && done(String(data))));
    bareWindow.kill();
    // The first start fills the caches; it is left out.
    if (run > 0) bareTimes.push(Number(/first-frame-at-ms (\d+)/.exec(line)[1]) - started);
  }
  const host = median(times);
  console.log(`desktop host, ${count} records: process start to the first table page painted ${host.toFixed(0)} ms (median of ${times.length} starts)`);
  if (bareTimes.length === 0) return console.log("bare web-view window: skipped (build the benchmarks target beside the host)");
  const floor = median(bareTimes);
  console.log(
    `bare web-view window: process start to its first painted frame ${floor.toFixed(0)} ms (median of ${bareTimes.length}); ratio ${(host / floor).toFixed(2)} (target ≤ 1.2)`,
  );
}

const { notebook } = await load("./notebook.ts");
const store = storeText(notebook(count));

if (process.argv.includes("--desktop")) {
  if (!hostAvailable()) throw new Error("the desktop host needs a display and the automation build LANXI_HOST_BUILD names");
  await withHost({ store, seedFirst: true }, async (host) => {
    await host.run(untilSelector, ".pc-records tbody tr");
    await host.run(probesFor.host(installProbe));
    await measure("desktop host", (name, argument) => host.run(hostProbeCall("workspaceBench", name), argument));
  });
  await measureStart(Number(process.env.STARTS ?? 5));
} else {
  await withChromium(async ({ browser, base }) => {
    const page = await newPage(browser, { store });
    await probesFor.chromium(page, installProbe);
    await page.goto(`${base}#/pc`);
    await page.waitForSelector(".pc-records tbody tr");
    await measure("Chromium", (name, argument) => page.evaluate(([name, argument]) => window.workspaceBench[name](argument), [name, argument]));
  });
}
