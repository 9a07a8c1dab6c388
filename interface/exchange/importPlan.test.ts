import { describe, expect, test } from "vitest";
import type { Record } from "../data/record";
import { storedRecord } from "../../tests/fixtures/records";
import { planImport, recordMatchKey, type ImportDraft } from "./importPlan";

const now = "2026-12-06T01:30:00.000Z";
let counter = 0;
const options = { now, newId: () => `rec.new${++counter}` };

const stored = (id: string, extra: Partial<Record> = {}) => storedRecord({ id, content: `内容 ${id}`, ...extra });
function draftOf(record: Record, extra: Partial<ImportDraft> = {}): ImportDraft {
  const { id, content, source, shu, occurred_at, occurred_precision, derivation, tag_ids, symbol_ids, gua_ids, deleted_at } = record;
  return { id, content, source, shu, occurred_at, occurred_precision, derivation, tag_ids, symbol_ids, gua_ids, deleted_at: deleted_at ?? null, ...extra };
}

test("the match key is the JSON text of content, number and time", () => {
  expect(recordMatchKey({ content: '两只"鸟', shu: 7, occurred_at: null })).toBe('["两只\\"鸟",7,null]');
});

describe("merge", () => {
  const a = stored("rec.a", { tag_ids: ["tag.1", "tag.2"], occurred_at: "2026-10-24T12:00:00.000Z" });
  const b = stored("rec.b");
  const gone = stored("rec.gone", { deleted_at: "2026-11-01T00:00:00.000Z", updated_at: "2026-11-01T00:00:00.000Z" });

  interface Outcome {
    insert?: unknown[];
    update?: string[];
    unchanged?: number;
  }

  test.each<[string, ImportDraft, Outcome]>([
    ["the same row by id, tag order aside", draftOf(a, { tag_ids: ["tag.2", "tag.1"] }), { unchanged: 1 }],
    ["a live row for a stored tombstone", draftOf(gone, { deleted_at: null, content: "改过" }), { unchanged: 1 }],
    ["a changed row by id", draftOf(a, { derivation: "推算" }), { update: ["rec.a"] }],
    ["a changed multiset of tags", draftOf(a, { tag_ids: ["tag.1", "tag.1"] }), { update: ["rec.a"] }],
    ["a row without id matching by key", draftOf(b, { id: null, source: "香术特码 07" }), { update: ["rec.b"] }],
    ["an unknown id matching by key", draftOf(b, { id: "rec.other", derivation: "x" }), { update: ["rec.b"] }],
    ["a deleted row for a live record", draftOf(b, { deleted_at: now }), { update: ["rec.b"] }],
    ["a new row with its own id", draftOf(b, { id: "rec.c", content: "新的" }), { insert: ["rec.c"] }],
    ["a new row without id", draftOf(b, { id: null, content: "新的" }), { insert: [expect.stringMatching(/^rec\.new/)] }],
  ])("%s", (_name, draft, expected) => {
    const plan = planImport([a, b, gone], [draft], "merge", options);
    expect(plan.insert.map((record) => record.id)).toEqual(expected.insert ?? []);
    expect(plan.update.map((record) => record.id)).toEqual(expected.update ?? []);
    expect(plan.unchanged).toBe(expected.unchanged ?? 0);
    expect(plan).toMatchObject({ mode: "merge", removed: 0, before: 3, after: 3 + (expected.insert?.length ?? 0) });
  });

  test("stored fields that are absent count as null", () => {
    const bare: Partial<Record> = { ...b };
    delete bare.source;
    delete bare.derivation;
    delete bare.deleted_at;
    const plan = planImport([bare as Record], [draftOf(b)], "merge", options);
    expect(plan).toMatchObject({ update: [], unchanged: 1 });
  });

  test("an update takes the draft's fields and keeps the stored id and creation time", () => {
    const plan = planImport([b], [draftOf(b, { id: null, source: "香术特码 07", tag_ids: ["tag.9", "tag.8"], deleted_at: now })], "merge", options);
    expect(plan.update).toEqual([{ ...b, source: "香术特码 07", tag_ids: ["tag.9", "tag.8"], deleted_at: now, updated_at: now }]);
  });

  test("an insert is a complete record stamped with the import time", () => {
    const plan = planImport([], [draftOf(b, { id: "rec.c" })], "merge", options);
    expect(plan.insert).toEqual([{ ...b, id: "rec.c", created_at: now, updated_at: now, deleted_at: null }]);
    expect(plan.summary).toBe("新增 1 条 · 更新 0 条 · 未变 0 条 · 保留原有 0 条（导入后共 1 条）。");
  });

  test("two rows with one new id: the first is inserted, the second updates it and wins", () => {
    const first = draftOf(b, { id: "rec.c", content: "第一" });
    const second = draftOf(b, { id: "rec.c", content: "第二" });
    const plan = planImport([a], [first, second, second], "merge", options);
    expect(plan.insert.map((record) => record.content)).toEqual(["第一"]);
    expect(plan.update.map((record) => [record.id, record.content])).toEqual([["rec.c", "第二"]]);
    expect(plan).toMatchObject({ unchanged: 1, before: 1, after: 2 });
  });

  test("a row matches a record inserted earlier in the same import by its key", () => {
    const plan = planImport([], [draftOf(b, { id: null }), draftOf(b, { id: null, derivation: "x" })], "merge", options);
    expect(plan.insert).toHaveLength(1);
    expect(plan.update.map((record) => record.id)).toEqual([plan.insert[0]?.id]);
  });

  test("a later row compares with the state an earlier row left", () => {
    // The second row restores what is stored; it must still win over the first.
    const plan = planImport([b], [draftOf(b, { derivation: "x" }), draftOf(b)], "merge", options);
    expect(plan.update.map((record) => record.derivation)).toEqual(["x", null]);
  });

  test("merging the stored records themselves changes nothing", () => {
    const records = [a, b, gone];
    const plan = planImport(
      records,
      records.map((record) => draftOf(record)),
      "merge",
      options,
    );
    expect(plan).toMatchObject({ insert: [], update: [], unchanged: 3, before: 3, after: 3 });
    expect(plan.summary).toBe("新增 0 条 · 更新 0 条 · 未变 3 条 · 保留原有 3 条（导入后共 3 条）。");
  });
});

describe("replace", () => {
  test("every row is inserted; the stored records are all counted as removed", () => {
    const storedRecords = Array.from({ length: 120 }, (_, index) => stored(`rec.${index}`, { deleted_at: index < 10 ? now : null }));
    const drafts = Array.from({ length: 5 }, (_, index) => draftOf(stored(`rec.${index}`, { content: "新" }), { id: index === 0 ? null : `rec.${index}` }));
    const plan = planImport(storedRecords, drafts, "replace", options);
    expect(plan).toMatchObject({ mode: "replace", update: [], unchanged: 0, removed: 120, before: 120, after: 5 });
    expect(plan.insert.every((record) => record.created_at === now && record.updated_at === now && record.content === "新")).toBe(true);
    expect(plan.summary).toBe("清空原有 120 条，导入 5 条。");
  });

  test("two rows with one id store one record, the later one", () => {
    const plan = planImport(
      [],
      [draftOf(stored("rec.c", { content: "第一" })), draftOf(stored("rec.d")), draftOf(stored("rec.c", { content: "第二" }))],
      "replace",
      options,
    );
    expect(plan.insert.map((record) => [record.id, record.content])).toEqual([
      ["rec.c", "第二"],
      ["rec.d", "内容 rec.d"],
    ]);
    expect(plan.summary).toBe("清空原有 0 条，导入 2 条。");
  });
});
