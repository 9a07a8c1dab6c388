import { existsSync, mkdtempSync, readFileSync, statSync, writeFileSync } from "node:fs";
import { tmpdir } from "node:os";
import { join } from "node:path";
import { afterEach, expect, test } from "vitest";
import { type HostSession, startHost } from "./webdriver";

interface StoreDocument {
  records: { id: string; source: string | null; occurred_at: string | null }[];
}

const dataFile = (dataHome: string, name = "store.json") => join(dataHome, "com.chengchuan.mingjian", name);

/** Waits until the interface has started (the workspace is shown), then answers the page's seeding flags. */
const startedFlags = `const done = arguments[0];
  const poll = () => document.querySelector(".pc-workspace")
    ? done(Object.fromEntries(Object.entries(localStorage).filter(([key]) => key.startsWith("lanxi.builtin."))))
    : setTimeout(poll, 50);
  poll();`;

function readDocument(dataHome: string): StoreDocument {
  return JSON.parse(readFileSync(dataFile(dataHome), "utf8")) as StoreDocument;
}

let host: HostSession | undefined;
afterEach(async () => {
  await host?.close();
  host = undefined;
});

test("a fresh profile starts with the built-in records in the data file, written once", async () => {
  host = await startHost();
  expect(await host.run(startedFlags)).toEqual({
    "lanxi.builtin.formal.1189-2026-12-06T100000000Z": "1",
    "lanxi.builtin.predictions.4-fc99a068": "1",
  });
  const document = readDocument(host.dataHome);
  expect(document.records).toHaveLength(1189);
  expect(document.records.every((record) => record.id.startsWith("stress.builtin."))).toBe(true);
  expect(document.records[0]).toMatchObject({ id: "stress.builtin.0001", source: "澳术平码 01" });
  // One save_store: a second one would have kept the first file as the backup.
  expect(existsSync(dataFile(host.dataHome, "store.json.bak"))).toBe(false);
});

test("a second start in UTC+8 writes nothing: the seeded day times are already on their local dates", async () => {
  const dataHome = mkdtempSync(join(tmpdir(), "lanxi-builtin-"));
  const env = { TZ: "Asia/Shanghai" };
  host = await startHost({ dataHome, env });
  await host.run(startedFlags);
  await host.close();
  const seeded = readFileSync(dataFile(dataHome), "utf8");
  const written = statSync(dataFile(dataHome)).mtimeMs;
  // stress.builtin.0016 happened at 2026-11-10 16:00 UTC, on the 11th in UTC+8.
  const record16 = (JSON.parse(seeded) as StoreDocument).records.find((record) => record.id === "stress.builtin.0016");
  expect(record16?.occurred_at).toBe("2026-11-11T12:00:00.000Z");

  host = await startHost({ dataHome, env });
  await host.run(startedFlags);
  // Past the scheduled backup, the last start-up step (3 s).
  await new Promise((wait) => setTimeout(wait, 3500));
  await host.close();
  // Any save_store would have rewritten store.json and kept the seeded file as store.json.bak.
  expect(readFileSync(dataFile(dataHome), "utf8")).toBe(seeded);
  expect(statSync(dataFile(dataHome)).mtimeMs).toBe(written);
  expect(existsSync(dataFile(dataHome, "store.json.bak"))).toBe(false);
});

test("the flags outlive the host: preset records removed on disk stay removed on the next start", async () => {
  const dataHome = mkdtempSync(join(tmpdir(), "lanxi-builtin-"));
  host = await startHost({ dataHome });
  await host.run(startedFlags);
  await host.close();

  const document = readDocument(dataHome);
  expect(document.records).toHaveLength(1189);
  writeFileSync(dataFile(dataHome), JSON.stringify({ ...document, records: [] }));

  host = await startHost({ dataHome });
  expect(Object.keys(await host.run(startedFlags))).toHaveLength(2);
  expect(readDocument(dataHome).records).toEqual([]);
});
