// A desktop data file (store.json) of benchmark records, for the host benches.
//   node bench/storeFile.mjs 5000 "$home/com.chengchuan.mingjian/store.json"
import { mkdirSync, writeFileSync } from "node:fs";
import { dirname } from "node:path";
import { fileURLToPath, URL } from "node:url";
import { runnerImport } from "vite";

const here = (path) => fileURLToPath(new URL(path, import.meta.url));

/** The records of bench/notebook.ts, with their day times already at noon UTC as a used profile has them. */
export async function benchRecords(count) {
  const { notebook } = (await runnerImport(here("./notebook.ts"), { configFile: false, logLevel: "silent" })).module;
  return notebook(count).map((record) =>
    record.occurred_at === null ? record : { ...record, occurred_at: `${record.occurred_at.slice(0, 10)}T12:00:00.000Z` },
  );
}

/** The text of a store.json holding `records`. */
export const storeText = (records) => JSON.stringify({ format: "lanxi-store", version: 1, records, tags: [], updated_at: "2026-01-01T00:00:00.000Z" });

/** Writes a store.json of `count` records to `path`, creating its folder. */
export async function writeStoreFile(count, path) {
  mkdirSync(dirname(path), { recursive: true });
  writeFileSync(path, storeText(await benchRecords(count)));
}

if (process.argv[1] === fileURLToPath(import.meta.url)) await writeStoreFile(Number(process.argv[2]), process.argv[3]);
