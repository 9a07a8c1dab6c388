// The desktop host's memory after a very large save followed by a small one: the
// private dirty memory of the host's own process (where the bridge keeps the last long
// text) settled at start, after a 100 MB save, and after a small save that follows
// it. The host should come back to within 20 MB of where it settled.
//
//   LANXI_HOST_BUILD=build/host/host xvfb-run -a -s "-screen 0 1600x1000x24" dbus-run-session -- node bench/hostMemory.mjs
import { mkdtempSync, readdirSync, readFileSync, rmSync } from "node:fs";
import { tmpdir } from "node:os";
import { join } from "node:path";
import { setTimeout as pause } from "node:timers/promises";
import { fileURLToPath, URL } from "node:url";
import { runnerImport } from "vite";

const here = (path) => fileURLToPath(new URL(path, import.meta.url));
const MiB = 1024;

/** The host's own process: the one started with this data home that is not the web or network process. */
function hostProcess(dataHome) {
  for (const entry of readdirSync("/proc").filter((name) => /^\d+$/.test(name))) {
    try {
      const environment = readFileSync(`/proc/${entry}/environ`, "latin1").split("\0");
      const command = readFileSync(`/proc/${entry}/cmdline`, "latin1");
      if (environment.includes(`XDG_DATA_HOME=${dataHome}`) && /chengchuan-mingjian/.test(command)) return Number(entry);
    } catch {
      // A process that ended while it was looked at, or one of another user.
    }
  }
  throw new Error("找不到主程序的进程");
}

/** Private dirty memory in kB (what the process itself wrote, which no other program moves), read until two readings half a second apart agree within 1 %. */
async function settledPrivate(pid) {
  const read = () =>
    readFileSync(`/proc/${pid}/smaps_rollup`, "utf8")
      .split("\n")
      .filter((line) => /^Private_Dirty:/.test(line))
      .reduce((sum, line) => sum + Number(line.split(/\s+/)[1]), 0);
  let previous = read();
  for (let tries = 0; tries < 20; tries += 1) {
    await pause(500);
    const now = read();
    if (Math.abs(now - previous) * 100 < previous) return now;
    previous = now;
  }
  return previous;
}

// A document of many small records, `megabytes` long, built and saved by the page.
const save = `const [megabytes, done] = arguments;
  const record = (index) => ({ id: "rec." + index, content: "记一次很大的保存，" + index, shu: index % 101 });
  const records = [];
  for (let size = 0, index = 0; size < megabytes * 2 ** 20; index += 1) {
    records.push(record(index));
    size += 60;
  }
  const json = JSON.stringify({ records });
  window.lanxiHost.invoke("save_store", { json }).then(() => done(json.length), (error) => done("failed: " + error.message));`;

const { startHost } = (await runnerImport(here("../tests/desktop/webdriver.ts"))).module;
const dataHome = mkdtempSync(join(tmpdir(), "lanxi-memory-bench-"));
const host = await startHost({ dataHome });
try {
  // The start may seed the notebook and write it, and the backup runs 3 s after the start.
  await pause(5000);
  const pid = hostProcess(dataHome);
  const settled = await settledPrivate(pid);
  const large = await host.run(save, 100);
  if (typeof large !== "number") throw new Error(String(large));
  const afterLarge = await settledPrivate(pid);
  const small = await host.run(save, 1);
  if (typeof small !== "number") throw new Error(String(small));
  const afterSmall = await settledPrivate(pid);
  const above = (afterSmall - settled) / MiB;
  console.log("host memory (private dirty memory of the host's own process, settled):");
  console.log(
    `  at start ${(settled / MiB).toFixed(1)} MiB, after a ${(large / 2 ** 20).toFixed(0)} M-unit save ${(afterLarge / MiB).toFixed(1)} MiB, after a ${(small / 2 ** 20).toFixed(1)} M-unit save that follows ${(afterSmall / MiB).toFixed(1)} MiB`,
  );
  console.log(`  ${above.toFixed(1)} MiB above the start (target ≤ 20 MB: ${above * 1.048576 <= 20 ? "met" : "not met"})`);
} finally {
  await host.close();
  rmSync(dataHome, { recursive: true, force: true });
}
