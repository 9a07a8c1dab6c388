import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import { replaceRepository } from "./getRepository";
import { MemoryStore } from "./memoryStore";
import type { RecordInput } from "./record";
import {
  clearAllRecords,
  countLiveRecords,
  deleteRecord,
  getLiveRecord,
  listLiveRecords,
  loadSampleRecords,
  normalizeDayPrecision,
  removeStressRecords,
  saveRecord,
} from "./records";
import { compareRecords, firstInListOrder, sourceIndex } from "./recordOrder";
import { sampleRecords } from "./samples";
import { ensureTagsByName, listTags, saveTags, tagNameMap } from "./tags";
import { storedRecord } from "../../tests/fixtures/records";

let store: MemoryStore;
beforeEach(() => {
  store = new MemoryStore();
  replaceRepository(store);
});
afterEach(() => {
  replaceRepository(null);
  vi.useRealTimers();
});

const input = (overrides: Partial<RecordInput> = {}): RecordInput => ({
  content: "两只鸟",
  shu: 18,
  occurred_at: null,
  occurred_precision: "day",
  derivation: null,
  ...overrides,
});

describe("saveRecord", () => {
  it.each([
    ["empty content", { content: "  " }, "请先填写内容"],
    ["501 code points", { content: "鸟".repeat(501) }, "内容太长（最多 500 字）"],
    ["a fractional number", { shu: 100.5 }, "术（数）只能是 0–100 的整数"],
    ["a negative number", { shu: -1 }, "术（数）只能是 0–100 的整数"],
    ["a number given as text", { shu: "12" as unknown as number }, "术（数）只能是 0–100 的整数"],
    ["empty content before a bad number", { content: "", shu: -1 }, "请先填写内容"],
  ])("refuses %s and writes nothing", async (_name, overrides, error) => {
    expect(await saveRecord(input(overrides))).toEqual({ ok: false, error });
    expect(await store.all()).toEqual([]);
  });

  it("creates a trimmed record with a rec. id, both stamps now and empty lists", async () => {
    vi.useFakeTimers({ now: new Date("2026-03-05T08:00:00.000Z"), toFake: ["Date"] });
    const saved = await saveRecord(input({ content: "  两只白鹭  ", shu: 0 }));
    if (!saved.ok) throw new Error(saved.error);
    expect(saved.row).toEqual({
      id: expect.stringMatching(/^rec\.[0-9a-f]{8}-[0-9a-f]{4}-4[0-9a-f]{3}-[89ab][0-9a-f]{3}-[0-9a-f]{12}$/),
      content: "两只白鹭",
      source: null,
      shu: 0,
      occurred_at: null,
      occurred_precision: "day",
      derivation: null,
      tag_ids: [],
      symbol_ids: [],
      gua_ids: [],
      created_at: "2026-03-05T08:00:00.000Z",
      updated_at: "2026-03-05T08:00:00.000Z",
      deleted_at: null,
    });
    expect(Object.keys(saved.row)[0]).toBe("id");
    expect(await store.get(saved.row.id)).toEqual(saved.row);
  });

  it("changes a record: absent lists and source stay, given ones replace, id and created_at stay", async () => {
    await store.put(storedRecord({ id: "rec.a", source: "香术特码 07", tag_ids: ["tag.1"], symbol_ids: ["s1"] }));
    const kept = await saveRecord(input({ content: "改过", shu: 100 }), "rec.a");
    if (!kept.ok) throw new Error(kept.error);
    expect(kept.row).toMatchObject({ id: "rec.a", content: "改过", shu: 100, source: "香术特码 07", tag_ids: ["tag.1"], symbol_ids: ["s1"] });
    expect(kept.row.created_at).toBe("2026-01-01T00:00:00.000Z");
    expect(kept.row.updated_at > kept.row.created_at).toBe(true);

    const cleared = await saveRecord(input({ source: null, tag_ids: [] }), "rec.a");
    if (!cleared.ok) throw new Error(cleared.error);
    expect(cleared.row).toMatchObject({ source: null, tag_ids: [], symbol_ids: ["s1"] });
  });

  it("refuses to change a missing or deleted record", async () => {
    await store.put(storedRecord({ id: "rec.gone", deleted_at: "2026-02-01T00:00:00.000Z" }));
    for (const id of ["rec.none", "rec.gone"]) {
      expect(await saveRecord(input(), id)).toEqual({ ok: false, error: "这条记录不存在（可能已被删除）" });
    }
    expect((await store.get("rec.gone"))?.content).toBe("两只鸟");
  });
});

describe("deleteRecord", () => {
  it("leaves a tombstone and changes updated_at only the first time", async () => {
    await store.put(storedRecord({ id: "rec.a" }));
    vi.useFakeTimers({ now: new Date("2026-03-05T08:00:00.000Z"), toFake: ["Date"] });
    await deleteRecord("rec.a");
    vi.setSystemTime(new Date("2026-03-06T08:00:00.000Z"));
    await deleteRecord("rec.a");
    await deleteRecord("rec.missing");
    expect(await store.get("rec.a")).toMatchObject({
      content: "两只鸟",
      deleted_at: "2026-03-05T08:00:00.000Z",
      updated_at: "2026-03-05T08:00:00.000Z",
    });
    expect(await getLiveRecord("rec.a")).toBeNull();
    expect(await countLiveRecords()).toBe(0);
  });
});

describe("list order", () => {
  it("puts later times first, ties in id order, and uses created_at without a time", async () => {
    await store.putMany([
      storedRecord({ id: "rec.b", occurred_at: "2026-03-05T12:00:00.000Z" }),
      storedRecord({ id: "rec.a", occurred_at: "2026-03-05T12:00:00.000Z" }),
      storedRecord({ id: "rec.untimed", created_at: "2026-03-04T00:00:00.000Z" }),
      storedRecord({ id: "rec.old", occurred_at: "2026-03-01T12:00:00.000Z" }),
      storedRecord({ id: "rec.new", occurred_at: "2026-03-09T12:00:00.000Z" }),
      storedRecord({ id: "rec.dead", occurred_at: "2026-03-10T12:00:00.000Z", deleted_at: "2026-03-10T12:00:00.000Z" }),
    ]);
    expect((await listLiveRecords()).map((record) => record.id)).toEqual(["rec.new", "rec.a", "rec.b", "rec.untimed", "rec.old"]);
  });

  it("finds the first records in list order as a whole sort begins, equal ones in their stored order", () => {
    // Few times and few ids, so that many records tie on the time and some on the id too.
    let seed = 7;
    const next = (range: number) => (seed = (seed * 48271) % 2147483647) % range;
    const records = Array.from({ length: 400 }, (_, index) =>
      storedRecord({
        id: `rec.${next(150)}`,
        content: `#${index}`,
        occurred_at: next(4) === 0 ? null : `2026-03-${String(1 + next(9)).padStart(2, "0")}T12:00:00.000Z`,
        created_at: `2026-03-0${1 + next(9)}T00:00:00.000Z`,
      }),
    );
    const sorted = [...records].sort(compareRecords);
    for (const count of [0, 1, 7, 50, 399, 400, 450]) {
      expect(firstInListOrder(records, count)).toEqual(sorted.slice(0, count));
      expect(firstInListOrder([...records].reverse(), count)).toEqual([...records].reverse().sort(compareRecords).slice(0, count));
    }
    expect(firstInListOrder([], 50)).toEqual([]);
  });

  it("compares ids by UTF-16 code units", () => {
    const a = storedRecord({ id: "rec.\uFFFF" });
    const b = storedRecord({ id: "rec.\u{1F600}" });
    expect(compareRecords(b, a)).toBe(-1);
  });
});

describe("bulk operations", () => {
  it("adds the nine samples to a store holding only tombstones, newest first in table order", async () => {
    await store.put(storedRecord({ id: "rec.dead", deleted_at: "2026-03-10T12:00:00.000Z" }));
    expect(await loadSampleRecords()).toBe(9);
    expect((await listLiveRecords()).map((record) => record.content)).toEqual(sampleRecords.map((row) => row.content));
    expect(await loadSampleRecords()).toBe(0);
    expect(await countLiveRecords()).toBe(9);
  });

  it("removes preset records, live or not, and keeps the rest", async () => {
    await store.putMany([
      storedRecord({ id: "stress.1" }),
      storedRecord({ id: "stress.2", deleted_at: "2026-03-10T12:00:00.000Z" }),
      storedRecord({ id: "rec.own" }),
    ]);
    expect(await removeStressRecords()).toBe(2);
    expect((await store.all()).map((record) => record.id)).toEqual(["rec.own"]);
    expect(await removeStressRecords()).toBe(0);
    await clearAllRecords();
    expect(await store.all()).toEqual([]);
  });

  it("moves day-precision times to noon UTC of their local date, tombstones included", async () => {
    const originalZone = process.env.TZ;
    process.env.TZ = "America/New_York";
    try {
      await store.putMany([
        storedRecord({ id: "rec.midnight", occurred_at: "2026-03-05T00:00:00.000Z" }),
        storedRecord({ id: "rec.dead", occurred_at: "2026-03-05T18:00:00.000Z", deleted_at: "2026-03-06T00:00:00.000Z" }),
        storedRecord({ id: "rec.noon", occurred_at: "2026-03-05T12:00:00.000Z" }),
        storedRecord({ id: "rec.minute", occurred_at: "2026-03-05T00:00:00.000Z", occurred_precision: "minute" }),
        storedRecord({ id: "rec.garbage", occurred_at: "someday" }),
        storedRecord({ id: "rec.untimed" }),
      ]);
      expect(await normalizeDayPrecision()).toBe(2);
      expect((await store.get("rec.midnight"))?.occurred_at).toBe("2026-03-04T12:00:00.000Z");
      expect((await store.get("rec.dead"))?.occurred_at).toBe("2026-03-05T12:00:00.000Z");
      expect((await store.get("rec.noon"))?.updated_at).toBe("2026-01-01T00:00:00.000Z");
      expect((await store.get("rec.minute"))?.occurred_at).toBe("2026-03-05T00:00:00.000Z");
      expect((await store.get("rec.garbage"))?.occurred_at).toBe("someday");
      expect(await normalizeDayPrecision()).toBe(0);
    } finally {
      process.env.TZ = originalZone;
    }
  });
});

describe("sourceIndex", () => {
  it("maps each number to the first live record with exactly that source", () => {
    const records = [
      storedRecord({ id: "rec.dead", shu: 7, source: "香术特码 07", deleted_at: "2026-03-01T00:00:00.000Z" }),
      storedRecord({ id: "rec.first", shu: 7, source: "香术特码 07" }),
      storedRecord({ id: "rec.second", shu: 7, source: "香术特码 07" }),
      storedRecord({ id: "rec.other", shu: 9, source: "香术特码 07 " }),
      storedRecord({ id: "rec.nine", shu: 9, source: "香术特码 07" }),
    ];
    expect(sourceIndex(records, "香术特码 07")).toEqual(
      new Map([
        [7, "rec.first"],
        [9, "rec.nine"],
      ]),
    );
    expect(sourceIndex(records, "")).toEqual(new Map());
    expect(sourceIndex(records, null)).toEqual(new Map());
  });
});

describe("tags", () => {
  it("ensureTagsByName trims, skips empty names and creates a repeated name once", async () => {
    const map = await ensureTagsByName(["白鹭", " 白鹭 ", "", "   "]);
    const tags = await listTags();
    expect(tags).toHaveLength(1);
    expect(tags[0]).toMatchObject({ name: "白鹭", color: null, id: expect.stringMatching(/^tag\./) });
    expect(map).toEqual(new Map([["白鹭", tags[0]?.id]]));
  });

  it("ensureTagsByName reuses stored tags, the later of two with one name, and writes nothing new then", async () => {
    await saveTags([
      { id: "tag.old", name: "八哥", color: null, created_at: "2026-01-01T00:00:00.000Z" },
      { id: "tag.new", name: "八哥", color: null, created_at: "2026-01-02T00:00:00.000Z" },
    ]);
    const putTags = vi.spyOn(store, "putTags");
    expect(await ensureTagsByName(["八哥"])).toEqual(new Map([["八哥", "tag.new"]]));
    expect(putTags).not.toHaveBeenCalled();
    expect(await tagNameMap()).toEqual(
      new Map([
        ["tag.old", "八哥"],
        ["tag.new", "八哥"],
      ]),
    );
  });
});
