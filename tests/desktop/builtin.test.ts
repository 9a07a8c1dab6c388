import { existsSync, mkdtempSync, readFileSync, writeFileSync } from "node:fs";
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
