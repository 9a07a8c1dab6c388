// The desktop workspace with 20,000 records: opening it (the hash set to #/pc,
// up to the first table page painted, the reading of the records included),
// switching table pages (a press of "下一页" / "上一页", up to the next painted
// frame) and one keystroke in the search sheet's field (the table behind and the
// sheet's count updated, up to the next painted frame). Each figure is printed
// twice: up to style and layout done, and up to the next painted frame (which
// waits for the display's next frame, up to 16.7 ms).
// In Chromium, on a stand-in desktop bridge that answers store.json at once:
//   LANXI_UI_OUT=build/ui-x npx vite build --logLevel warn && LANXI_UI_OUT=build/ui-x node bench/workspace.mjs
// In the desktop host (the automation build of that interface, under Xvfb):
//   LANXI_HOST_BUILD=build/host-x/host xvfb-run -a -s "-screen 0 1600x1000x24" dbus-run-session -- node bench/workspace.mjs --desktop
import { execFileSync } from "node:child_process";
import { mkdtempSync, writeFileSync } from "node:fs";
import { tmpdir } from "node:os";
import { join } from "node:path";
import { fileURLToPath } from "node:url";
import { chromium } from "playwright-core";
import { preview, runnerImport } from "vite";
import { median } from "./firstFrame.mjs";

const runs = Number(process.env.RUNS ?? 15);
const count = 20_000;
// Each step is one keystroke away from the one before: typed characters, then deleted ones.
const queries = ["飞", "飞向", "飞向 ", "飞向 9", "飞向 ", "飞向", "飞", ""];

/** In the page: the probes the bench calls, each answering [ms to layout done, ms to the next painted frame]. */
function installProbe() {
  const painted = () => new Promise((done) => window.requestAnimationFrame(() => window.setTimeout(done)));
  const until = (test) =>
    new Promise((done) => {
      if (test()) return done();
      const observer = new MutationObserver(() => test() && (observer.disconnect(), done()));
      observer.observe(document.documentElement, { subtree: true, childList: true, attributes: true, characterData: true });
    });
  const timed = async (start) => {
    void document.body.offsetHeight; // style and layout of the new content
    const laidOut = performance.now();
    await painted();
    return [laidOut - start, performance.now() - start];
  };
  const pagerText = () => document.querySelector(".pc-pager-text")?.textContent;
  window.workspaceBench = {
    async open() {
      const start = performance.now();
      window.location.hash = "#/pc";
      await until(() => document.querySelector(".pc-records tbody tr"));
      return timed(start);
    },
    async leave() {
      window.location.hash = "#/settings";
      await until(() => !document.querySelector(".pc-workspace"));
      await painted();
    },
    async turn(step) {
      const before = pagerText();
      const start = performance.now();
      document.querySelectorAll(".pc-pager-button")[step > 0 ? 1 : 0].click();
      await null; // Preact renders in a microtask queued by the press
      if (pagerText() === before) throw new Error("the page did not change");
      return timed(start);
    },
    async openSearch() {
      document.querySelector(".pc-search-bar").click();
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

const here = (path) => fileURLToPath(new URL(path, import.meta.url));
const { notebook } = (await runnerImport(here("./notebook.ts"))).module;
const storeText = JSON.stringify({ format: "lanxi-store", version: 1, records: notebook(count), tags: [], updated_at: "2026-01-01T00:00:00.000Z" });

if (process.argv.includes("--desktop")) {
  const { startHost } = (await runnerImport(here("../tests/desktop/webdriver.ts"))).module;
  const { waitForText } = (await runnerImport(here("../tests/desktop/pageScripts.ts"))).module;
  // A first start seeds the built-in records once; the notebook then replaces them on disk.
  const dataHome = mkdtempSync(join(tmpdir(), "lanxi-workspace-bench-"));
  const first = await startHost({ dataHome });
  await first.run(waitForText, ".pc-workspace");
  await first.close();
  writeFileSync(join(dataHome, "com.chengchuan.mingjian", "store.json"), storeText);
  const host = await startHost({ dataHome });
  try {
    await host.run(waitForText, ".pc-records");
    await host.run(`(${installProbe})(); arguments[0](null);`);
    await measure("desktop host", (name, argument) =>
      host.run(`const [argument, done] = arguments; window.workspaceBench[${JSON.stringify(name)}](argument).then(done);`, argument),
    );
  } finally {
    await host.close();
  }
} else {
  const server = await preview({ preview: { host: "127.0.0.1", port: 0 }, logLevel: "silent" });
  const executablePath = process.env.CHROMIUM ?? execFileSync("sh", ["-c", "command -v chromium"], { encoding: "utf8" }).trim();
  const browser = await chromium.launch({ executablePath, args: ["--disable-gpu", "--no-first-run"] });
  try {
    const page = await browser.newPage({ viewport: { width: 1280, height: 840 } });
    await page.addInitScript((text) => {
      window.lanxiHost = { invoke: async (command) => (command === "load_store" ? text : null) };
    }, storeText);
    await page.addInitScript(installProbe);
    await page.goto(`${server.resolvedUrls.local[0]}#/pc`);
    await page.waitForSelector(".pc-records tbody tr");
    await measure("Chromium", (name, argument) => page.evaluate(([name, argument]) => window.workspaceBench[name](argument), [name, argument]));
  } finally {
    await browser.close();
    await server.close();
  }
}
