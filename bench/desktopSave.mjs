// One change of a 5 MB notebook in the desktop host, from the page until
// save_store has answered, against the disk floor for the same bytes on the same
// disk (write, full sync, rename, directory sync) measured between the page's
// rounds. "append" is the desktop back end's put of a new record, "edit" its put of
// the oldest record changed (the document serialised and sent as its changes);
// "invoke" is the bridge call alone, again and again with a text made beforehand.
// Each change is paired with the floor timed right after it, and the ratios of
// the pairs are reported (min, median, max). The page's times are read to a few
// microseconds: its own clock ticks once a millisecond (see fineClock). The host
// (its test build) marks each call's steps on its monotonic clock, which splits
// each change into the host's part and the page's with WebKit's.
//
//   LANXI_HOST_BUILD=build/host/host xvfb-run -a -s "-screen 0 1600x1000x24" dbus-run-session -- node bench/desktopSave.mjs
import { closeSync, existsSync, fsyncSync, mkdtempSync, openSync, readFileSync, renameSync, rmSync, statSync, writeSync } from "node:fs";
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

/**
 * A clock for the page finer than its `performance.now()`, which in the host ticks
 * once a millisecond: a time starts at a tick, and where a time ends between two
 * ticks is read from how long the wait for the next one lasts, counted in turns of
 * the waiting loop, whose turns in a whole tick are counted beforehand. The waits
 * lie outside what is timed.
 */
const fineClock = `window.benchClock = (() => {
  const nextTick = () => {
    const last = performance.now();
    let now = last;
    let turns = 0;
    while ((now = performance.now()) === last) turns += 1;
    return [now, turns];
  };
  nextTick();
  const whole = Array.from({ length: 31 }, () => nextTick()[1]).sort((a, b) => a - b)[15];
  return {
    start: () => nextTick()[0],
    since: (start) => {
      const [tick, turns] = nextTick();
      return tick - Math.min(turns, whole) / whole - start;
    },
  };
})();`;

const setUp = `const done = arguments[arguments.length - 1];
  ${fineClock}
  const look = () => {
    if (!document.querySelector(".pc-workspace")) return setTimeout(look, 50);
    const store = new window.desktopStore.DesktopDocumentStore(window.lanxiHost);
    store.ensureLoaded().then((document) => {
      window.benchStore = store;
      window.benchOldest = document.records[0];
      window.benchJson = JSON.stringify(document);
      done(window.benchJson.length);
    }, (error) => done("failed: " + error.message));
  };
  look();`;

const change = `const [index, done] = arguments;
  const record = { id: "rec.bench" + index, content: "测一次保存", source: null, shu: index % 101, occurred_at: null,
    occurred_precision: "day", derivation: null, tag_ids: [], symbol_ids: [], gua_ids: [],
    created_at: new Date().toISOString(), updated_at: new Date().toISOString(), deleted_at: null };
  const start = window.benchClock.start();
  window.benchStore.put(record).then(() => done(window.benchClock.since(start)), (error) => done("failed: " + error.message));`;

const edit = `const [index, done] = arguments;
  const record = { ...window.benchOldest, content: window.benchOldest.content + index, updated_at: new Date().toISOString() };
  const start = window.benchClock.start();
  window.benchStore.put(record).then(() => done(window.benchClock.since(start)), (error) => done("failed: " + error.message));`;

const invoke = `const done = arguments[0];
  const start = window.benchClock.start();
  window.lanxiHost.invoke("save_store", { json: window.benchJson }).then(() => done(window.benchClock.since(start)), (error) => done("failed: " + error.message));`;

/** Where the file of the host's steps (LANXI_BRIDGE_TIMES, see bridge.cpp) has got to. */
const stepsAt = (file) => (existsSync(file) ? statSync(file).size : 0);

/**
 * The steps of the last save_store call written to the steps file after `from`, in
 * ms: the host's whole part, from the request's arrival until WebKit has the answer,
 * and its parts.
 */
function hostSteps(file, from) {
  const lines = readFileSync(file).subarray(from).toString().trim().split("\n");
  const start = lines.findLastIndex((line) => line.startsWith("arrived /.bridge/save_store "));
  const at = {};
  for (const line of lines.slice(start)) at[line.split(" ")[0]] ??= Number(line.split(" ").at(-1)) / 1000;
  return {
    host: at.answered - at.arrived,
    body: at.dispatched - at.arrived,
    queue: at.started - at.dispatched,
    command: at.ran - at.started,
    answer: at.answered - at.ran,
  };
}

const { startHost } = (await runnerImport(here("../tests/desktop/webdriver.ts"))).module;
const dataHome = mkdtempSync(join(tmpdir(), "lanxi-save-bench-"));
const folder = join(dataHome, "com.chengchuan.mingjian");
const stepsFile = join(dataHome, "bridge-times");
await writeStoreFile(count, join(folder, "store.json"));
const host = await startHost({ dataHome, env: { LANXI_BRIDGE_TIMES: stepsFile } });
try {
  const script = await backendScript();
  // The start may correct and seed the notebook and write it: let those writes land first.
  await host.run(`${script}\nsetTimeout(arguments[0], 2000);`);
  const characters = await host.run(setUp);
  if (typeof characters !== "number") throw new Error(String(characters));
  const bytes = readFileSync(join(folder, "store.json"));
  const figures = { append: [], edit: [], invoke: [], floor: [], appendRatio: [], editRatio: [] };
  const steps = { append: [], edit: [], invoke: [] };
  const time = (name, value) => {
    if (typeof value !== "number") throw new Error(`${name}: ${value}`);
    return value;
  };
  // Changes follow one another as the page makes them, each with the floor beside it;
  // a pause lets the disk settle, so the floor is never timed beside the host's disk work.
  for (let round = 0; round <= runs; round += 1) {
    const pairs = [];
    // Each kind goes first in every other round, so that neither always follows the other's disk work.
    const kinds = [
      ["append", change],
      ["edit", edit],
    ];
    for (const [name, script] of round % 2 === 0 ? kinds : kinds.reverse()) {
      const from = stepsAt(stepsFile);
      const changed = time(name, await host.run(script, round));
      await pause(30);
      const floor = replaceDurably(folder, bytes);
      await pause(30);
      pairs.push([name, changed, floor, hostSteps(stepsFile, from)]);
    }
    if (round === 0) continue;
    for (const [name, changed, floor, inHost] of pairs) {
      figures[name].push(changed);
      figures.floor.push(floor);
      figures[`${name}Ratio`].push(changed / floor);
      steps[name].push({ ...inHost, page: changed - inHost.host });
    }
  }
  for (let round = 0; round <= runs; round += 1) {
    const from = stepsAt(stepsFile);
    const invoked = time("invoke", await host.run(invoke));
    if (round > 0) {
      figures.invoke.push(invoked);
      const inHost = hostSteps(stepsFile, from);
      steps.invoke.push({ ...inHost, page: invoked - inHost.host });
    }
    await pause(30);
  }
  const spread = (values) => {
    const sorted = [...values].sort((a, b) => a - b);
    return `${median(values).toFixed(2)} (min ${sorted[0].toFixed(2)}, max ${sorted.at(-1).toFixed(2)})`;
  };
  console.log(
    `save from the page, ${(bytes.length / 2 ** 20).toFixed(1)} MB notebook (${count} records and the built-in ones), medians of ${runs} rounds, each change paired with a floor:`,
  );
  console.log(
    `  append ${median(figures.append).toFixed(2)} ms, edit of the oldest record ${median(figures.edit).toFixed(2)} ms, invoke alone ${median(figures.invoke).toFixed(2)} ms, disk floor ${median(figures.floor).toFixed(2)} ms`,
  );
  for (const name of ["append", "edit"]) {
    const ratio = median(figures[`${name}Ratio`]);
    console.log(`  ratio ${name}/floor ${spread(figures[`${name}Ratio`])} (target ≤ 1.5: ${ratio <= 1.5 ? "met" : "not met"})`);
  }
  console.log("  where the time goes (medians, ms): the page with WebKit's messages, and the host from a request's arrival to its answer:");
  for (const [name, label] of [
    ["append", "append"],
    ["edit", "edit"],
    ["invoke", "invoke alone"],
  ]) {
    const part = (key) => median(steps[name].map((each) => each[key])).toFixed(2);
    console.log(
      `  ${label}: page and WebKit ${part("page")}, host ${part("host")} (body read and rebuilt ${part("body")}, to the worker ${part("queue")}, save_store ${part("command")}, answered ${part("answer")})`,
    );
  }
} finally {
  await host.close();
  rmSync(dataHome, { recursive: true, force: true });
}
