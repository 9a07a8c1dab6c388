import { describe, expect, test } from "vitest";
import { deriveRows } from "./rows";

describe("deriving rows leniently", () => {
  test.each([
    [{ content: "白鹭", shu: "07" }, "row"],
    [{ content: "白鹭", shu: 7 }, "row"],
    [{ content: "白鹭", shu: 0 }, "row"],
    [{ content: "白鹭", shu: 100 }, "row"],
    [{ content: "白鹭", shu: 7.5 }, "invalid"],
    [{ content: "白鹭", shu: 101 }, "invalid"],
    [{ content: "白鹭", shu: -1 }, "invalid"],
    [{ content: "白鹭", shu: "" }, "invalid"],
    [{ content: "白鹭", shu: true }, "invalid"],
    [{ content: "白鹭" }, "invalid"],
    [{ content: "   ", shu: 7 }, "invalid"],
    [{ content: 3, shu: 7 }, "invalid"],
    [null, "invalid"],
    [[1], "invalid"],
    ["text", "invalid"],
    [{ content: "白鹭", shu: 7, deleted: true }, "deleted"],
    [{ content: "白鹭", shu: 7, deleted: "true" }, "row"],
    [{ content: "白鹭", shu: 7, deleted_at: "2026-10-24T08:00:00.000Z" }, "deleted"],
    [{ content: "白鹭", shu: 7, deleted_at: "" }, "row"],
    [{ content: "白鹭", shu: 7, deleted_at: null }, "row"],
    [{ shu: "bad", deleted: true }, "deleted"],
  ])("%j is a %s", (entry, kind) => {
    const derived = deriveRows({ records: [entry] });
    expect({ rows: derived.rows.length, deleted: derived.deleted, invalid: derived.invalid }).toEqual({
      rows: kind === "row" ? 1 : 0,
      deleted: kind === "deleted" ? 1 : 0,
      invalid: kind === "invalid" ? 1 : 0,
    });
  });

  test("a row takes its fields, its source inline or from the table, and its index", () => {
    const { rows } = deriveRows({
      sources: [
        { id: "src.001", text: "体术 03.07.12.21.33.05.09" },
        { id: 2, text: "x" },
      ],
      records: [
        { deleted: true },
        { content: "甲", shu: "09", source_id: "src.001", date: "2026-10-24", tags: ["鸟", 3], symbols: "天", guas: ["震"], derivation: "推" },
        { content: "乙", shu: 1, source: "  香术特码 07 ", source_id: "src.001", occurred_at: "2026-10-23 08:30" },
        { content: "丙", shu: 2, source: "   ", source_id: "src.404", date: 20261024, occurred_at: "2026-10-22" },
      ],
    });
    expect(rows).toEqual([
      { index: 1, content: "甲", source: "体术 03.07.12.21.33.05.09", shu: 9, date: "2026-10-24", derivation: "推", tags: ["鸟"], symbols: [], guas: ["震"] },
      { index: 2, content: "乙", source: "香术特码 07", shu: 1, date: "2026-10-23 08:30", derivation: "", tags: [], symbols: [], guas: [] },
      { index: 3, content: "丙", source: "", shu: 2, date: "2026-10-22", derivation: "", tags: [], symbols: [], guas: [] },
    ]);
  });

  test("the sources table may be an object of texts", () => {
    const { rows } = deriveRows({
      sources: { "src.001": "澳门特码 07", "src.002": 5 },
      records: [
        { content: "甲", shu: 8, source_id: "src.001" },
        { content: "乙", shu: 8, source_id: "src.002" },
      ],
    });
    expect(rows.map((row) => row.source)).toEqual(["澳门特码 07", ""]);
  });

  test.each([null, [], "x", {}, { records: {} }])("a document %j without a records array has no rows", (document) => {
    expect(deriveRows(document)).toEqual({ rows: [], deleted: 0, invalid: 0 });
  });
});
