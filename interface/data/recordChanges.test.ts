import { afterEach, describe, expect, test } from "vitest";
import { storedRecord } from "../../tests/fixtures/records";
import { replaceRepository } from "./getRepository";
import { MemoryStore } from "./memoryStore";
import { onRecordsChanged, recordsRevision, withChangeSignal } from "./recordChanges";
import { deleteRecord, listLiveRecords, saveRecord } from "./records";

afterEach(() => replaceRepository(null));

function counting(): { count: () => number; stop: () => void } {
  let calls = 0;
  const stop = onRecordsChanged(() => (calls += 1));
  return { count: () => calls, stop };
}

describe("the record change signal", () => {
  test("fires once per write of every kind and never for a read", async () => {
    const backend = withChangeSignal(new MemoryStore());
    const seen = counting();
    const before = recordsRevision();
    await backend.put(storedRecord({ id: "rec.a" }));
    await backend.putMany([storedRecord({ id: "rec.b" })]);
    await backend.replaceAll([]);
    await backend.putTags([]);
    await backend.all();
    await backend.get("rec.a");
    await backend.allTags();
    expect(seen.count()).toBe(4);
    expect(recordsRevision()).toBe(before + 4);
    seen.stop();
  });

  test("a failed write announces nothing", async () => {
    const failing = new MemoryStore();
    failing.put = () => Promise.reject(new Error("写入失败"));
    const seen = counting();
    await expect(withChangeSignal(failing).put(storedRecord())).rejects.toThrow("写入失败");
    expect(seen.count()).toBe(0);
    seen.stop();
  });

  test("the page's repository signals saves and deletes; a refused save signals nothing", async () => {
    replaceRepository(new MemoryStore());
    const seen = counting();
    const saved = await saveRecord({ content: "两只鸟", shu: 18, occurred_at: null, occurred_precision: "day", derivation: null });
    expect(await saveRecord({ content: " ", shu: 18, occurred_at: null, occurred_precision: "day", derivation: null })).toMatchObject({ ok: false });
    expect(seen.count()).toBe(1);
    if (saved.ok) await deleteRecord(saved.row.id);
    expect(seen.count()).toBe(2);
    expect(await listLiveRecords()).toEqual([]);
    seen.stop();
    await saveRecord({ content: "又一条", shu: 3, occurred_at: null, occurred_precision: "day", derivation: null });
    expect(seen.count()).toBe(2);
  });
});
