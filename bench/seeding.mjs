// What the built-in seeding costs the first start of a fresh profile: a start
// that seeds against one whose seeding flags are already set (so it seeds
// nothing), with their ratio (target ≤ 1.5). Prints medians of several starts.
//
// Chromium: "page" is navigation start to the first rendered frame, each start
// in a new browser context; "whole" is launching a browser on a new profile
// directory to the first frame.
// Desktop host (when a host build and a display are there): each start is a new
// host process on a data home reset to the wanted state (a profile started once
// before, its data file removed); "page" is navigation start to the workspace,
// "whole" is asking the driver for the host to the workspace. A start without
// seeding often shows its workspace before a script can watch for it; it then
// counts from the page's domInteractive, earlier than the truth, so that ratio is
// an upper bound.
//
//   npx vite build --logLevel warn && node bench/seeding.mjs
//   make host && LANXI_HOST_BUILD=build/host/host xvfb-run -a -s "-screen 0 1600x1000x24" dbus-run-session -- node bench/seeding.mjs
import { execFileSync } from "node:child_process";
import { existsSync, mkdtempSync, readFileSync, readdirSync, rmSync } from "node:fs";
import { tmpdir } from "node:os";
import { join } from "node:path";
import { fileURLToPath, URL } from "node:url";
import { chromium } from "playwright-core";
import { preview, runnerImport } from "vite";
import { median, watchFirstFrame } from "./firstFrame.mjs";

const runs = Number(process.env.RUNS ?? 9);
const here = (path) => fileURLToPath(new URL(path, import.meta.url));
const load = async (path) => (await runnerImport(here(path), { configFile: false, logLevel: "silent" })).module;
const { builtinSeedingFlags } = await load("../tests/browser/builtinSeeding.ts");

/** Runs both kinds of start alternately and prints the medians of each figure with their ratio. */
async function compare(where, start) {
  await start(true); // warms caches shared by every start (the server, the binary, the page's code)
  const figures = { true: [], false: [] };
  for (let run = 0; run < runs; run += 1) {
    for (const seeding of [true, false]) figures[seeding].push(await start(seeding));
  }
  for (const name of Object.keys(figures.true[0])) {
    const seeded = median(figures.true.map((figure) => figure[name]));
    const skipped = median(figures.false.map((figure) => figure[name]));
    console.log(`${where}, ${name}: with seeding ${seeded.toFixed(0)} ms, without ${skipped.toFixed(0)} ms, ratio ${(seeded / skipped).toFixed(2)}`);
  }
}

function markSeeded(keys) {
  for (const key of keys) window.localStorage.setItem(key, "1");
}

/** How many records the page's browser database holds. */
function countRecords() {
  return new Promise((resolve, reject) => {
    const request = indexedDB.open("lanxi");
    request.onerror = () => reject(request.error);
    request.onsuccess = () => {
      const count = request.result.transaction("records", "readonly").objectStore("records").count();
      count.onsuccess = () => {
        request.result.close();
        resolve(count.result);
      };
    };
  });
}

function expectStored(seeding, stored) {
  const expected = seeding ? 1189 : 0;
  if (stored !== expected) throw new Error(`expected ${expected} stored records, found ${stored}`);
}

/** The first frame of a page in a new context, relative to navigation start (and as a wall-clock time). */
async function firstFrame(context, base, seeding) {
  const page = context.pages()[0] ?? (await context.newPage());
  await page.addInitScript(watchFirstFrame);
  if (!seeding) await page.addInitScript(markSeeded, builtinSeedingFlags);
  await page.goto(base);
  await page.waitForFunction(() => window.firstFrameAt !== undefined);
  expectStored(seeding, await page.evaluate(countRecords));
  return page.evaluate(() => ({ page: window.firstFrameAt, wallClock: performance.timeOrigin + window.firstFrameAt }));
}

/** In a blank page: loading the dataset's chunk, and writing its 1189 records in one bare IndexedDB transaction. */
function datasetFloor(chunk) {
  return (async () => {
    const started = performance.now();
    const { default: dataset } = await import(chunk);
    const loaded = performance.now();
    const database = await new Promise((resolve, reject) => {
      const request = indexedDB.open("floor", 1);
      request.onupgradeneeded = () => request.result.createObjectStore("records", { keyPath: "id" });
      request.onsuccess = () => resolve(request.result);
      request.onerror = () => reject(request.error);
    });
    const opened = performance.now();
    await new Promise((resolve, reject) => {
      const transaction = database.transaction("records", "readwrite");
      for (const record of dataset.records) transaction.objectStore("records").put({ ...record, source: dataset.sources[record.source_id] });
      transaction.oncomplete = resolve;
      transaction.onerror = () => reject(transaction.error);
    });
    database.close();
    return { "chunk load": loaded - started, "one transaction of 1189 puts": performance.now() - opened };
  })();
}

async function benchChromium() {
  const server = await preview({ preview: { host: "127.0.0.1", port: 0 }, logLevel: "silent" });
  const base = server.resolvedUrls.local[0];
  const executablePath = process.env.CHROMIUM ?? execFileSync("sh", ["-c", "command -v chromium"], { encoding: "utf8" }).trim();
  const options = { executablePath, args: ["--disable-gpu", "--no-first-run"] };
  const browser = await chromium.launch(options);
  try {
    await compare("Chromium", async (seeding) => {
      const context = await browser.newContext();
      try {
        return { page: (await firstFrame(context, base, seeding)).page };
      } finally {
        await context.close();
      }
    });
    const chunk = readdirSync(here("../build/interface/assets")).find((name) => name.startsWith("builtinDataset-"));
    const floors = [];
    for (let run = 0; run < runs; run += 1) {
      const context = await browser.newContext();
      const page = await context.newPage();
      await page.route("**/blank", (route) => route.fulfill({ contentType: "text/html", body: "<!doctype html><title>blank</title>" }));
      await page.goto(`${base}blank`);
      floors.push(await page.evaluate(datasetFloor, `${base}assets/${chunk}`));
      await context.close();
    }
    for (const name of Object.keys(floors[0])) console.log(`Chromium floor, ${name}: ${median(floors.map((floor) => floor[name])).toFixed(0)} ms`);
    await compare("Chromium", async (seeding) => {
      const profile = mkdtempSync(join(tmpdir(), "lanxi-seeding-"));
      const launched = Date.now();
      const context = await chromium.launchPersistentContext(profile, options);
      try {
        return { whole: (await firstFrame(context, base, seeding)).wallClock - launched };
      } finally {
        await context.close();
        rmSync(profile, { recursive: true, force: true });
      }
    });
  } finally {
    await browser.close();
    await new Promise((resolve) => server.httpServer.close(resolve));
  }
}

/** Waits for the workspace; answers when it appeared (page time), or the page's domInteractive when it was there already. */
const watchWorkspace = `const done = arguments[0];
  const present = () => document.querySelector(".pc-workspace");
  const answer = (early) => done({ early, at: early ? performance.getEntriesByType("navigation")[0].domInteractive : performance.now(),
    origin: performance.timeOrigin });
  if (present()) answer(true);
  else new MutationObserver((_, observer) => { if (present()) { observer.disconnect(); answer(false); } })
    .observe(document, { childList: true, subtree: true });`;

async function benchDesktop(hostBuild) {
  process.env.LANXI_HOST_BUILD ??= hostBuild;
  const { startHost } = await load("../tests/desktop/webdriver.ts");
  const dataHome = mkdtempSync(join(tmpdir(), "lanxi-seeding-host-"));
  const storeFiles = ["store.json", "store.json.bak"].map((name) => join(dataHome, "com.chengchuan.mingjian", name));
  let early = 0;
  try {
    await compare("desktop host", async (seeding) => {
      // Prepare the profile: seeding flags cleared or set, no data file.
      const setup = await startHost({ dataHome });
      await setup.run(watchWorkspace);
      await setup.run(
        `const [seeding, keys, done] = arguments; if (seeding) localStorage.clear(); else keys.forEach((key) => localStorage.setItem(key, "1")); done();`,
        seeding,
        builtinSeedingFlags,
      );
      await setup.close();
      for (const file of storeFiles) rmSync(file, { force: true });

      const asked = Date.now();
      const host = await startHost({ dataHome });
      try {
        const seen = await host.run(watchWorkspace);
        if (seen.early) early += 1;
        expectStored(seeding, existsSync(storeFiles[0]) ? JSON.parse(readFileSync(storeFiles[0], "utf8")).records.length : 0);
        return { page: seen.at, whole: seen.origin + seen.at - asked };
      } finally {
        await host.close();
      }
    });
    console.log(`desktop host: ${early} of ${2 * runs + 1} starts showed the workspace before a script could watch for it`);
  } finally {
    rmSync(dataHome, { recursive: true, force: true });
  }
}

await benchChromium();
const hostBuild = process.env.LANXI_HOST_BUILD ?? "build/host/host";
if (process.env.DISPLAY && existsSync(join(hostBuild, "chengchuan-mingjian-automation"))) await benchDesktop(hostBuild);
else console.log("desktop host: skipped (needs a host build and a display; see the command above)");
