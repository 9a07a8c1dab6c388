import { describe, expect, test } from "vitest";
import { appendRecord, checkDraft, draftOf, newRecordId, splitList, tombstoneRecord, updateRecord, type RecordDraft } from "./recordForm";
import { deriveRows } from "./rows";

const draft: RecordDraft = { content: " 白鹭 ", shu: "7", date: " 2026-11-17 08:30 ", tags: "鸟、晨间", symbols: "天 地", guas: "震，坤", derivation: "" };
const now = "2026-11-17T01:00:00.000Z";

describe("checking the form", () => {
  test.each([
    [{ shu: "abc" }, "术（数）只能是 0–100 的整数"],
    [{ shu: "101" }, "术（数）只能是 0–100 的整数"],
    [{ shu: "7.5" }, "术（数）只能是 0–100 的整数"],
    [{ shu: "-1" }, "术（数）只能是 0–100 的整数"],
    [{ shu: "" }, "术（数）只能是 0–100 的整数"],
    [{ content: "   " }, "内容不能为空"],
    [{ content: "", shu: "abc" }, "内容不能为空"],
  ])("%j → %j", (change, error) => expect(checkDraft({ ...draft, ...change }, false)).toEqual({ ok: false, error }));

  test("a read-only page refuses first", () => {
    expect(checkDraft({ ...draft, shu: "abc" }, true)).toEqual({ ok: false, error: "这份文件正在被别人编辑，不能保存" });
  });

  test("a valid form gives trimmed fields and split lists", () => {
    expect(checkDraft({ ...draft, shu: "007" }, false)).toEqual({
      ok: true,
      fields: { content: "白鹭", shu: 7, date: "2026-11-17 08:30", tags: ["鸟", "晨间"], symbols: ["天", "地"], guas: ["震", "坤"], derivation: "" },
    });
    expect(checkDraft({ ...draft, shu: "100" }, false).ok).toBe(true);
  });

  test("lists split at 、 , ， and white space", () => expect(splitList(" 鸟、晨间,,  风，雨\t")).toEqual(["鸟", "晨间", "风", "雨"]));
});

describe("changing the document", () => {
  const fields = { content: "白鹭", shu: 7, date: "", tags: ["鸟"], symbols: [], guas: [], derivation: "" };

  test("a new record is appended with its id, times and a null deleted_at; empty date and derivation are left out", () => {
    const document = { format: "lanxi-kb", version: 1, records: [] as unknown[] };
    appendRecord(
      document,
      fields,
      now,
      newRecordId(() => "0123456789abcdef"),
    );
    appendRecord(document, { ...fields, date: "2026-11-17", derivation: "推" }, now, "web.000000000001");
    expect(document.records).toEqual([
      { id: "web.0123456789ab", content: "白鹭", shu: 7, tags: ["鸟"], symbols: [], guas: [], created_at: now, updated_at: now, deleted_at: null },
      {
        id: "web.000000000001",
        content: "白鹭",
        shu: 7,
        tags: ["鸟"],
        symbols: [],
        guas: [],
        created_at: now,
        updated_at: now,
        deleted_at: null,
        date: "2026-11-17",
        derivation: "推",
      },
    ]);
  });

  test("an edit keeps every other key, sets or removes date and derivation", () => {
    const document = {
      records: [{ id: "rec.1", content: "旧", shu: 3, source_id: "src.001", created_at: "c", date: "2026-01-01", derivation: "旧推", extra: 1 }],
    };
    expect(updateRecord(document, 0, { ...fields, derivation: "新推" }, now)).toBeNull();
    expect(document.records[0]).toEqual({
      id: "rec.1",
      content: "白鹭",
      shu: 7,
      source_id: "src.001",
      created_at: "c",
      derivation: "新推",
      extra: 1,
      tags: ["鸟"],
      symbols: [],
      guas: [],
      updated_at: now,
    });
  });

  test("the form is pre-filled from the row it edits", () => {
    const [row] = deriveRows({ records: [{ content: "白鹭", shu: "07", tags: ["鸟", "晨间"], guas: ["震"], date: "2026-11-17" }] }).rows;
    expect(draftOf(row ?? null)).toEqual({ content: "白鹭", shu: "7", date: "2026-11-17", tags: "鸟、晨间", symbols: "", guas: "震", derivation: "" });
  });

  test("deleting leaves a tombstone that the rows count as deleted", () => {
    const document = { records: [{ content: "白鹭", shu: 7 }] };
    expect(tombstoneRecord(document, 0, now)).toBeNull();
    expect(document.records[0]).toEqual({ content: "白鹭", shu: 7, deleted_at: now, updated_at: now });
    expect(deriveRows(document)).toMatchObject({ rows: [], deleted: 1 });
  });

  test.each([5, -1])("a record gone from index %i is reported", (index) => {
    const document = { records: ["not a record"] };
    expect(updateRecord(document, index, fields, now)).toBe("这条记录不存在了，请刷新");
    expect(tombstoneRecord(document, 0, now)).toBe("这条记录不存在了，请刷新");
  });
});
