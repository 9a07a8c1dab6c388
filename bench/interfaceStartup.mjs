// Start-up of the built interface in Chromium with a 5,000-record notebook: the
// time from navigation start to the first rendered frame (the tab bar, or the
// desktop workspace), once on the browser database and once on a stand-in desktop
// bridge that answers store.json at once. Prints the median of several starts.
//   npx vite build --logLevel warn && node bench/interfaceStartup.mjs
import { execFileSync } from "node:child_process";
import { chromium } from "playwright-core";
import { preview } from "vite";
import { median, watchFirstFrame } from "./firstFrame.mjs";

const runs = Number(process.env.RUNS ?? 9);
const count = 5_000;

function notebook() {
  return Array.from({ length: count }, (_, index) => ({
    id: `rec.${index.toString(36).padStart(6, "0")}`,
    content: `前面九位飞来，两只白鹭鸟${index % 97}`,
    source: index % 3 === 0 ? "香术特码 07" : null,
    shu: index % 101,
    occurred_at: index % 3 === 0 ? null : new Date(Date.UTC(2025, 0, 1, 12) + index * 86_400_000).toISOString(),
    occurred_precision: "day",
    derivation: null,
    tag_ids: [],
    symbol_ids: [],
    gua_ids: [],
    created_at: "2026-01-01T00:00:00.000Z",
    updated_at: "2026-01-01T00:00:00.000Z",
    deleted_at: null,
  }));
}

async function measure(page, url) {
  const times = [];
  for (let run = 0; run < runs; run += 1) {
    await page.goto(url);
    await page.waitForFunction(() => window.firstFrameAt !== undefined);
    times.push(await page.evaluate(() => window.firstFrameAt));
  }
  return median(times);
}

const server = await preview({ preview: { host: "127.0.0.1", port: 0 }, logLevel: "silent" });
const base = server.resolvedUrls.local[0];
const executablePath = process.env.CHROMIUM ?? execFileSync("sh", ["-c", "command -v chromium"], { encoding: "utf8" }).trim();
const browser = await chromium.launch({ executablePath, args: ["--disable-gpu", "--no-first-run"] });
const records = notebook();

try {
  const web = await browser.newPage();
  await web.addInitScript(watchFirstFrame);
  await web.route("**/blank", (route) => route.fulfill({ contentType: "text/html", body: "<!doctype html><title>blank</title>" }));
  await web.goto(`${base}blank`);
  await web.evaluate(
    (records) =>
      new Promise((resolve, reject) => {
        const request = indexedDB.open("lanxi", 2);
        request.onupgradeneeded = () => {
          request.result.createObjectStore("records", { keyPath: "id" });
          request.result.createObjectStore("tags", { keyPath: "id" });
        };
        request.onerror = () => reject(request.error);
        request.onsuccess = () => {
          const transaction = request.result.transaction("records", "readwrite");
          for (const record of records) transaction.objectStore("records").put(record);
          transaction.oncomplete = () => {
            request.result.close();
            resolve();
          };
        };
      }),
    records,
  );
  console.log(`browser database, ${count} records: first frame ${(await measure(web, base)).toFixed(0)} ms (median of ${runs})`);

  const desktop = await browser.newPage();
  await desktop.addInitScript(watchFirstFrame);
  const storeText = JSON.stringify({ format: "lanxi-store", version: 1, records, tags: [], updated_at: "2026-01-01T00:00:00.000Z" });
  await desktop.addInitScript((text) => {
    window.lanxiHost = { invoke: async (command) => (command === "load_store" ? text : null) };
  }, storeText);
  console.log(`stand-in desktop bridge, ${count} records: first frame ${(await measure(desktop, base)).toFixed(0)} ms (median of ${runs})`);
} finally {
  await browser.close();
  await new Promise((resolve) => server.httpServer.close(resolve));
}
