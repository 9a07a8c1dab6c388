// One change of a 5 MB notebook in the desktop host, from the page until
// save_store has answered, against the disk floor for the same bytes on the same
// disk (write, full sync, rename, directory sync) measured between the page's
// rounds. "change" is the desktop back end's put (the document serialised and
// sent); "invoke" is the bridge call alone, again and again with a text made beforehand.
//
//   LANXI_HOST_BUILD=build/host/host xvfb-run -a -s "-screen 0 1600x1000x24" dbus-run-session -- node bench/desktopSave.mjs
import { closeSync, fsyncSync, mkdtempSync, openSync, readFileSync, renameSync, rmSync, writeSync } from "node:fs";
import { tmpdir } from "node:os";
import { join } from "node:path";
import { setTimeout as pause } from "node:timers/promises";
import { fileURLToPath, URL } from "node:url";
import { build, runnerImport } from "vite";
import { median } from "./firstFrame.mjs";
import { writeStoreFile } from "./storeFile.mjs";

const runs = Number(process.env.RUNS ?? 21);
const count = Number(process.env.RECORDS ?? 16_000);
const here = (path) => fileURLToPath(new URL(path, import.meta.url));

/** The desktop back end as a script for the page: `window.desktopStore.DesktopDocumentStore`. */
async function backendScript() {
  const built = await build({
    configFile: false,
    logLevel: "silent",
    build: {
      write: false,
      lib: { entry: here("../interface/data/desktopDocumentStore.ts"), formats: ["iife"], name: "desktopStore", fileName: "desktopStore" },
    },
  });
  const [first] = Array.isArray(built) ? built : [built];
  return `${first.output.find((item) => item.type === "chunk").code}\nwindow.desktopStore = desktopStore;`;
}

/** What the floor does: the bytes written, synced, renamed into place and the directory synced. */
function replaceDurably(folder, bytes) {
  const start = performance.now();
  const temp = join(folder, "floor.tmp");
  const file = openSync(temp, "w");
  writeSync(file, bytes);
  fsyncSync(file);
  closeSync(file);
  renameSync(temp, join(folder, "floor.json"));
  const directory = openSync(folder, "r");
  fsyncSync(directory);
  closeSync(directory);
  return performance.now() - start;
}

const setUp = `const done = arguments[arguments.length - 1];
  const look = () => {
    if (!document.querySelector(".pc-workspace")) return setTimeout(look, 50);
    const store = new window.desktopStore.DesktopDocumentStore(window.lanxiHost);
    store.ensureLoaded().then((document) => {
      window.benchStore = store;
      window.benchJson = JSON.stringify(document);
      done(window.benchJson.length);
    }, (error) => done("failed: " + error.message));
  };
  look();`;

const change = `const [index, done] = arguments;
  const record = { id: "rec.bench" + index, content: "测一次保存", source: null, shu: index % 101, occurred_at: null,
    occurred_precision: "day", derivation: null, tag_ids: [], symbol_ids: [], gua_ids: [],
    created_at: new Date().toISOString(), updated_at: new Date().toISOString(), deleted_at: null };
  const start = performance.now();
  window.benchStore.put(record).then(() => done(performance.now() - start), (error) => done("failed: " + error.message));`;

const invoke = `const done = arguments[0];
  const start = performance.now();
  window.lanxiHost.invoke("save_store", { json: window.benchJson }).then(() => done(performance.now() - start), (error) => done("failed: " + error.message));`;

const { startHost } = (await runnerImport(here("../tests/desktop/webdriver.ts"))).module;
const dataHome = mkdtempSync(join(tmpdir(), "lanxi-save-bench-"));
const folder = join(dataHome, "com.chengchuan.mingjian");
await writeStoreFile(count, join(folder, "store.json"));
const host = await startHost({ dataHome });
try {
  const script = await backendScript();
  // The start may correct and seed the notebook and write it: let those writes land first.
  await host.run(`${script}\nsetTimeout(arguments[0], 2000);`);
  const characters = await host.run(setUp);
  if (typeof characters !== "number") throw new Error(String(characters));
  const bytes = readFileSync(join(folder, "store.json"));
  const figures = { change: [], invoke: [], floor: [] };
  const keep = (name, time, round) => {
    if (typeof time !== "number") throw new Error(`${name}: ${time}`);
    if (round > 0) figures[name].push(time);
  };
  // Changes follow one another as the page makes them, each with the floor beside it.
  // Each save deletes the backup it replaced just after it answers: a pause lets
  // that land, so the floor is never timed beside the host's disk work.
  for (let round = 0; round <= runs; round += 1) {
    keep("change", await host.run(change, round), round);
    await pause(30);
    keep("floor", replaceDurably(folder, bytes), round);
    await pause(30);
  }
  for (let round = 0; round <= runs; round += 1) {
    keep("invoke", await host.run(invoke), round);
    await pause(30);
  }
  const [changeMs, invokeMs, floorMs] = [median(figures.change), median(figures.invoke), median(figures.floor)];
  const target = 1.5 * floorMs + 5;
  console.log(
    `save from the page, ${(bytes.length / 2 ** 20).toFixed(1)} MB notebook (${count} records and the built-in ones), medians of ${runs} rounds, each change beside a floor:`,
  );
  console.log(`  change until save_store answered ${changeMs.toFixed(1)} ms, invoke alone ${invokeMs.toFixed(1)} ms, disk floor ${floorMs.toFixed(1)} ms`);
  console.log(
    `  ratio change/floor ${(changeMs / floorMs).toFixed(2)} (target ≤ 1.5 × floor + 5 ms = ${target.toFixed(1)} ms: ${changeMs <= target ? "met" : "not met"})`,
  );
} finally {
  await host.close();
  rmSync(dataHome, { recursive: true, force: true });
}
