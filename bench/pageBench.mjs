// What the page benches share: the modules they load, the notebook as a data
// file, Chromium on the built interface (LANXI_UI_OUT), the desktop host
// (LANXI_HOST_BUILD) on a data folder of its own, and the in-page probes that
// time a change to its painted frame.
import { execFileSync } from "node:child_process";
import { existsSync, mkdirSync, mkdtempSync, rmSync, writeFileSync } from "node:fs";
import { tmpdir } from "node:os";
import { join } from "node:path";
import { fileURLToPath, URL } from "node:url";
import { chromium } from "playwright-core";
import { preview, runnerImport } from "vite";

export { median } from "./firstFrame.mjs";

/** A path beside this file, e.g. `here("./notebook.ts")`. */
export const here = (path) => fileURLToPath(new URL(path, import.meta.url));

/** A module of the project, by its path from bench/, e.g. `await load("./notebook.ts")`. */
export const load = async (path) => (await runnerImport(here(path), { configFile: false, logLevel: "silent" })).module;

/** The desktop data file (store.json) holding these records. */
export const storeText = (records) => JSON.stringify({ format: "lanxi-store", version: 1, records, tags: [], updated_at: "2026-01-01T00:00:00.000Z" });

/** The data folder's name under the data home. */
const appFolder = "com.chengchuan.mingjian";

/** Whether the desktop host can run here: a display, and the automation build (the one LANXI_HOST_BUILD names, build/host/host by default). */
export function hostAvailable() {
  process.env.LANXI_HOST_BUILD ??= "build/host/host";
  return Boolean(process.env.DISPLAY) && existsSync(join(process.env.LANXI_HOST_BUILD, "chengchuan-mingjian-automation"));
}

/**
 * Runs `use({ browser, base })` with Chromium and a preview server of the
 * built interface at `base`, and closes both after.
 */
export async function withChromium(use) {
  const server = await preview({ preview: { host: "127.0.0.1", port: 0 }, logLevel: "silent" });
  const executablePath = process.env.CHROMIUM ?? execFileSync("sh", ["-c", "command -v chromium"], { encoding: "utf8" }).trim();
  const browser = await chromium.launch({ executablePath, args: ["--disable-gpu", "--no-first-run"] });
  try {
    return await use({ browser, base: server.resolvedUrls.local[0] });
  } finally {
    await browser.close();
    await new Promise((resolve) => server.httpServer.close(resolve));
  }
}

/**
 * A page of its own context at 1280x840. With `store`, a stand-in desktop
 * bridge answers that data file at once (and writes nothing); with `seeded`,
 * these built-in seeding flags are set, so no built-in records are added.
 */
export async function newPage(browser, { store, seeded } = {}) {
  const page = await (await browser.newContext({ viewport: { width: 1280, height: 840 } })).newPage();
  if (seeded) {
    await page.addInitScript((keys) => {
      for (const key of keys) window.localStorage.setItem(key, "1");
    }, seeded);
  }
  if (store !== undefined) {
    await page.addInitScript((text) => {
      window.lanxiHost = { invoke: async (command) => (command === "load_store" ? text : null) };
    }, store);
  }
  return page;
}

/**
 * Runs `use(host)` with the desktop host on a fresh data home holding the data
 * file `store`, and ends it after. With `seedFirst`, a first start seeds the
 * built-in records and the data file then replaces them, so the host reads
 * `store` alone; without it the first start seeds them beside its records.
 */
export async function withHost({ store, seedFirst = false }, use) {
  const { startHost } = await load("../tests/desktop/webdriver.ts");
  const dataHome = mkdtempSync(join(tmpdir(), "lanxi-page-bench-"));
  const folder = join(dataHome, appFolder);
  try {
    if (seedFirst) {
      const first = await startHost({ dataHome });
      await first.run(untilSelector, ".pc-workspace");
      await first.close();
    }
    mkdirSync(folder, { recursive: true });
    writeFileSync(join(folder, "store.json"), store);
    const host = await startHost({ dataHome });
    try {
      return await use(host);
    } finally {
      await host.close();
    }
  } finally {
    rmSync(dataHome, { recursive: true, force: true });
  }
}

/** A host script: answers once an element matches the selector. */
export const untilSelector = `const [selector, done] = arguments;
  const look = () => (document.querySelector(selector) ? done(true) : setTimeout(look, 20));
  look();`;

/**
 * In the page, before the bench's own probes: `window.pageProbes` with
 * `painted()` (answers once the next frame is painted: a timer queued from an
 * animation frame runs after it), `until(test)` (answers once the test holds
 * after a change to the document), `timed(start)` (answers [ms to style and
 * layout done, ms to the next painted frame] since `start`), and `open(hash,
 * selector)` and `leave(hash, selector)` for entering and leaving a page.
 */
export function installPageProbes() {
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
  /** Sets the address fragment and answers `timed` once an element matches the selector. */
  const open = async (hash, selector) => {
    const start = performance.now();
    window.location.hash = hash;
    await until(() => document.querySelector(selector));
    return timed(start);
  };
  /** Sets the address fragment and answers once no element matches the selector and a frame is painted. */
  const leave = async (hash, selector) => {
    window.location.hash = hash;
    await until(() => !document.querySelector(selector));
    await painted();
  };
  window.pageProbes = { painted, until, timed, open, leave };
}

/**
 * Puts the probes (`installPageProbes`, then `install`) into a Chromium page
 * before its own scripts, or answers the host script that runs them now.
 */
export const probesFor = {
  chromium: async (page, install) => {
    await page.addInitScript(installPageProbes);
    await page.addInitScript(install);
  },
  host: (install) => `(${installPageProbes})(); (${install})(); arguments[0](null);`,
};

/** A host script that calls `window[object][probe](argument)` and answers its result. */
export const hostProbeCall = (object, probe) => `const [argument, done] = arguments; window.${object}[${JSON.stringify(probe)}](argument).then(done);`;
