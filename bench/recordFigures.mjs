// The record layer's figures for the bench report, each against its baseline:
// the export of 20,000 records against building the document alone (in Node), and
// the search over 20,000 records against its budget of 8 ms a keystroke, in Node
// and, when the desktop host can run (LANXI_HOST_BUILD and a display), in its
// JavaScriptCore.
//   node bench/recordFigures.mjs
//   LANXI_HOST_BUILD=build/host/host xvfb-run -a -s "-screen 0 1600x1000x24" dbus-run-session -- node bench/recordFigures.mjs
import { existsSync } from "node:fs";
import { join } from "node:path";
import { fileURLToPath, URL } from "node:url";
import { build, runnerImport } from "vite";
import { median } from "./firstFrame.mjs";

const here = (path) => fileURLToPath(new URL(path, import.meta.url));
const load = async (path) => (await runnerImport(here(path), { configFile: false, logLevel: "silent" })).module;
const count = 20_000;
const searchBudget = 8;
const queries = ["05", "鸟", "飞", "飞 鸟"];

/** The median milliseconds of `runs` calls of `work` (after one unmeasured call). */
async function timed(work, runs) {
  await work();
  const times = [];
  for (let run = 0; run < runs; run += 1) {
    const start = performance.now();
    await work();
    times.push(performance.now() - start);
  }
  return median(times);
}

const { MemoryStore, buildExportDocument, compareRecords, exportDocumentOf, notebook, replaceRepository, searchRecords, wellUsedNotebook } =
  await load("./recordLayerParts.ts");

const records = wellUsedNotebook(count);
const tags = Array.from({ length: 40 }, (_, index) => ({ id: `tag.${index}`, name: `标签${index}`, color: null, created_at: "2026-01-01T00:00:00.000Z" }));
const store = new MemoryStore();
await store.putMany(records);
await store.putTags(tags);
replaceRepository(store);
const tagNames = new Map(tags.map((tag) => [tag.id, tag.name]));
const exported = await buildExportDocument();
if (exported.records.length !== count) throw new Error(`the export holds ${exported.records.length} records, not ${count}`);
const exportMs = await timed(() => buildExportDocument(), 15);
const documentMs = await timed(() => exportDocumentOf({ records, tagNames, predictions: [], exportedAt: new Date() }), 15);
console.log(
  `export of ${count} records (Node, memory back end): buildExportDocument ${exportMs.toFixed(1)} ms, the document alone ${documentMs.toFixed(1)} ms, ratio ${(exportMs / documentMs).toFixed(2)} (target ≤ 100 ms: ${exportMs <= 100 ? "met" : "not met"})`,
);

/** One line per query: its median against the budget. */
function searchLines(engine, figures) {
  for (const [query, ms] of figures) {
    console.log(
      `search "${query}" over ${count} records (${engine}): ${ms.toFixed(1)} ms, ratio ${(ms / searchBudget).toFixed(2)} to the ${searchBudget} ms budget (${ms <= searchBudget ? "met" : "not met"})`,
    );
  }
}

// In the list order, as the pages hold them.
const listed = notebook(count).sort(compareRecords);
const nodeFigures = [];
for (const query of queries) nodeFigures.push([query, await timed(() => searchRecords(listed, query), 31)]);
searchLines("Node", nodeFigures);

const hostBuild = process.env.LANXI_HOST_BUILD;
if (hostBuild && process.env.DISPLAY && existsSync(join(hostBuild, "chengchuan-mingjian-automation"))) {
  const built = await build({
    configFile: false,
    logLevel: "silent",
    build: { write: false, lib: { entry: here("../interface/kb/search.ts"), formats: ["iife"], name: "benchSearch", fileName: "benchSearch" } },
  });
  const [first] = Array.isArray(built) ? built : [built];
  const script = first.output.find((item) => item.type === "chunk").code;
  const { startHost } = await load("../tests/desktop/webdriver.ts");
  const host = await startHost();
  try {
    const figures = await host.run(
      `${script}
      const [records, queries, done] = arguments;
      const median = (values) => [...values].sort((a, b) => a - b)[Math.floor(values.length / 2)];
      done(queries.map((query) => {
        benchSearch.searchRecords(records, query);
        const times = [];
        for (let run = 0; run < 31; run += 1) {
          const start = performance.now();
          benchSearch.searchRecords(records, query);
          times.push(performance.now() - start);
        }
        return [query, median(times)];
      }));`,
      listed,
      queries,
    );
    searchLines("JavaScriptCore, desktop host", figures);
  } finally {
    await host.close();
  }
} else {
  console.log("search in the desktop host: skipped (needs LANXI_HOST_BUILD and a display)");
}
