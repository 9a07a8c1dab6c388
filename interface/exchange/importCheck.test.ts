import fc from "fast-check";
import { afterEach, beforeEach, describe, expect, test, vi } from "vitest";
import type { ImportIssue } from "./exchangeFile";
import { checkImportDocument, checkImportText } from "./importCheck";

const known = { knownSymbols: new Set(["天", "龙"]), knownGuas: new Set(["乾", "水雷屯"]) };
const file = (extra: object) => ({ format: "lanxi-kb", version: 1, records: [{ content: "两只鸟", shu: 7 }], ...extra });
const check = (value: unknown) => checkImportDocument(value, known);
const codes = (issues: ImportIssue[]) => issues.map((issue) => issue.code);
const prediction = (id: string, extra: object = {}) => ({
  id,
  type: "dlt",
  flat: [9, 10, 12, 14, 18],
  special: [11, 12],
  created_at: "2026-03-01T08:00:00+08:00",
  ...extra,
});

describe("whole-file refusals", () => {
  test.each([
    ["null", null, "format_not_object", "文件内容不是一份有效的导入数据（应该是一个 JSON 对象）。", undefined],
    ["an array", [], "format_not_object", "文件内容不是一份有效的导入数据（应该是一个 JSON 对象）。", undefined],
    ["a number", 3, "format_not_object", "文件内容不是一份有效的导入数据（应该是一个 JSON 对象）。", undefined],
    ["no format", { version: 1, records: [] }, "format_mismatch", "这不是本应用的导入文件（format 应为「lanxi-kb」，实际是「缺失」）。", undefined],
    [
      "another format",
      file({ format: "lanxi-store" }),
      "format_mismatch",
      "这不是本应用的导入文件（format 应为「lanxi-kb」，实际是「lanxi-store」）。",
      "lanxi-store",
    ],
    [
      "a format of another case",
      file({ format: "LANXI-KB" }),
      "format_mismatch",
      "这不是本应用的导入文件（format 应为「lanxi-kb」，实际是「LANXI-KB」）。",
      "LANXI-KB",
    ],
    ["no version", file({ version: undefined }), "format_version_bad", "文件缺少有效的版本号（version）。", undefined],
    ["version 0", file({ version: 0 }), "format_version_bad", "文件缺少有效的版本号（version）。", 0],
    ["version 1.5", file({ version: 1.5 }), "format_version_bad", "文件缺少有效的版本号（version）。", 1.5],
    ["version text x", file({ version: "x" }), "format_version_bad", "文件缺少有效的版本号（version）。", "x"],
    ["version 2", file({ version: 2 }), "format_version_newer", "这份文件来自更新版本的应用（version=2），当前应用最高支持 1，请先升级应用。", 2],
    ["version text 3", file({ version: "3" }), "format_version_newer", "这份文件来自更新版本的应用（version=3），当前应用最高支持 1，请先升级应用。", 3],
    ["records missing", file({ records: undefined }), "records_not_array", "文件里缺少记录列表（records 应该是一个数组）。", undefined],
    ["records an object", file({ records: {} }), "records_not_array", "文件里缺少记录列表（records 应该是一个数组）。", undefined],
    ["records empty", file({ records: [] }), "records_empty", "记录列表是空的，没有可导入的内容。", undefined],
  ])("%s is refused", (_name, value, code, message, issueValue) => {
    const report = check(value);
    expect(report).toMatchObject({ ok: false, total: 0, valid: [], predictions: [], summary: message });
    const issue: ImportIssue = { row: 0, field: "", level: "error", code, message };
    if (issueValue !== undefined) issue.value = issueValue;
    expect(report.errors).toEqual([issue]);
  });

  test("20001 records are refused; 20000 are examined", () => {
    const entry = { content: "两只鸟", shu: 7 };
    const tooMany = check(file({ records: Array.from({ length: 20_001 }, () => entry) }));
    expect(tooMany.errors).toEqual([
      { row: 0, field: "", level: "error", code: "records_too_many", message: "记录太多（20001 条），单次最多导入 20000 条。请分批导入。", value: 20_001 },
    ]);
    const most = check(file({ records: Array.from({ length: 20_000 }, () => entry) }));
    expect(most).toMatchObject({ ok: true, total: 20_000, summary: "共 20000 条，全部可用。" });
  });

  test("a version text converts; a newer version is refused even when every row would pass", () => {
    expect(check(file({ version: "1" })).ok).toBe(true);
    expect(codes(check(file({ version: 2 })).errors)).toEqual(["format_version_newer"]);
  });

  test("a refusal after the predictions keeps their warnings", () => {
    const report = check(file({ predictions: {}, records: "none" }));
    expect(codes(report.errors)).toEqual(["records_not_array"]);
    expect(codes(report.warnings)).toEqual(["predictions_ignored"]);
  });

  test("text that is no JSON gives exactly one json_syntax error", () => {
    const report = checkImportText('{"format": "lanxi-kb",', known);
    expect(report).toMatchObject({ ok: false, total: 0, warnings: [], summary: "文件不是有效的 JSON，无法读取。" });
    expect(report.errors).toHaveLength(1);
    expect(report.errors[0]).toMatchObject({ row: 0, field: "", level: "error", code: "json_syntax" });
    expect(report.errors[0]?.message).toMatch(/^文件不是有效的 JSON：.+/);
  });

  test("nesting deeper than the limit is refused as a whole file, never thrown, wherever it sits", () => {
    const nested = (levels: number) => "[".repeat(levels) + "]".repeat(levels);
    const deep = nested(100_000);
    const texts = [
      deep,
      `{"format": ${deep}, "version": 1, "records": []}`,
      `{"format": "lanxi-kb", "version": 1, "records": [{"content": "两只鸟", "shu": 7, "tags": ${deep}}]}`,
      `{"format": "lanxi-kb", "version": 1, "records": [{"content": "两只鸟", "shu": 7}], "extra": ${nested(64)}}`,
    ];
    for (const text of texts) {
      const message = "文件的嵌套层级太深（超过 64 层），不是一份有效的导入数据。";
      const report = checkImportText(text, known);
      expect(report).toMatchObject({ ok: false, total: 0, valid: [], predictions: [], warnings: [], summary: message });
      expect(report.errors).toEqual([{ row: 0, field: "", level: "error", code: "nesting_too_deep", message }]);
    }
    // The outermost object is level 1: 63 more levels inside it are still within the limit.
    expect(checkImportText(JSON.stringify(file({ extra: JSON.parse(nested(63)) })), known).ok).toBe(true);
  });

  test("a byte order mark before the JSON is skipped", () => {
    expect(checkImportText(`\uFEFF${JSON.stringify(file({}))}`, known).ok).toBe(true);
  });
});

describe("predictions", () => {
  test.each([
    ["not an object", "x", "第 1 组推算格式不对，已跳过。"],
    ["no id", prediction(" "), "第 1 组推算缺少有效 id 或类型，已跳过。"],
    ["an id that is no text", { ...prediction("p"), id: 5 }, "第 1 组推算缺少有效 id 或类型，已跳过。"],
    ["an unknown kind", prediction("p", { type: "ssq" }), "第 1 组推算缺少有效 id 或类型，已跳过。"],
    ["no flat numbers", prediction("p", { flat: undefined }), "第 1 组推算缺少号码，已跳过。"],
    ["a number as text", prediction("p", { special: [11, "12"] }), "第 1 组推算号码格式不对，已跳过。"],
    ["too few numbers", prediction("p", { special: [11] }), "第 1 组推算无效：需要 5 个平码和 2 个特码"],
    ["a number out of range", prediction("p", { flat: [9, 10, 12, 14, 36] }), "第 1 组推算无效：平码必须在 01–35 之间"],
    ["no creation time", prediction("p", { created_at: "昨天" }), "第 1 组推算缺少有效保存时间，已跳过。"],
  ])("an entry with %s is skipped", (_name, entry, message) => {
    const report = check(file({ predictions: [entry] }));
    expect(report.predictions).toEqual([]);
    expect(report.warnings).toEqual([{ row: 0, field: "predictions", level: "warn", code: "prediction_invalid", message }]);
  });

  test("an accepted prediction is trimmed and normalised, its choices filtered", () => {
    const entry = prediction(" pred.1 ", { choices: { "flat-0": " rec.a ", "special-1": "rec.b", "flat-x": "rec.c", "special-2": " ", "flat-3": 4 } });
    const report = check(file({ predictions: [entry] }));
    expect(report.warnings).toEqual([]);
    expect(report.predictions).toEqual([
      {
        id: "pred.1",
        type: "dlt",
        flat: [9, 10, 12, 14, 18],
        special: [11, 12],
        created_at: "2026-03-01T00:00:00.000Z",
        choices: { "flat-0": "rec.a", "special-1": "rec.b" },
      },
    ]);
    expect(report.summary).toBe("共 1 条，推算 1 组，全部可用。");
  });

  test("choices: absent gives none, an empty object stays, anything else is ignored with a warning", () => {
    const report = check(file({ predictions: [prediction("a"), prediction("b", { choices: { x: "y" } }), prediction("c", { choices: [] })] }));
    expect(report.predictions.map((item) => item.choices)).toEqual([undefined, {}, undefined]);
    expect("choices" in (report.predictions[0] ?? {})).toBe(false);
    expect(report.warnings).toEqual([
      { row: 0, field: "predictions", level: "warn", code: "prediction_choices_ignored", message: "第 3 组推算的来源选择格式不对，已忽略。" },
    ]);
  });

  test("the second of two predictions with one id is skipped", () => {
    const report = check(file({ predictions: [prediction("p"), prediction(" p ")] }));
    expect(report.predictions).toHaveLength(1);
    expect(report.warnings.map((issue) => issue.message)).toEqual(["第 2 组推算缺少有效 id 或类型，已跳过。"]);
  });

  test("2001 entries: the first 2000 are examined, one closing warning counts them all", () => {
    const entries = Array.from({ length: 2001 }, (_, index) => (index === 1999 ? "bad" : prediction(`p${index}`)));
    const report = check(file({ records: [], predictions: entries }));
    expect(report.predictions).toHaveLength(1999);
    expect(report.warnings).toEqual([
      { row: 0, field: "predictions", level: "warn", code: "prediction_invalid", message: "第 2000 组推算格式不对，已跳过。" },
      { row: 0, field: "predictions", level: "warn", code: "predictions_too_many", message: "推算组太多（2001 组），只读取前 2000 组。", value: 2001 },
    ]);
  });

  test("an empty record list with a prediction is a predictions-only file", () => {
    const report = check(file({ records: [], predictions: [prediction("p")] }));
    expect(report).toMatchObject({ ok: true, total: 0, valid: [], summary: "共 0 条，推算 1 组，全部可用。" });
  });
});

describe("sources table", () => {
  const rowWith = (sourceId: string) => [{ content: "两只鸟", shu: 7, source_id: sourceId }];

  test.each([
    ["an array", [{ id: " src.001 ", text: " 香术特码 07 " }]],
    ["an object", { "src.001": "香术特码 07" }],
    [
      "an array whose later entry replaces an earlier",
      [
        { id: "src.001", text: "旧" },
        { id: "src.001", text: "香术特码 07" },
      ],
    ],
  ])("%s gives the row its text", (_name, sources) => {
    const report = check(file({ sources, records: rowWith("src.001") }));
    expect(report.valid[0]?.source).toBe("香术特码 07");
    expect(report.warnings).toEqual([]);
  });

  test("unusable entries are warned about and left out", () => {
    const long = "码".repeat(20_001);
    const report = check(
      file({ sources: [3, { id: "src.002" }, { id: "src.003", text: long }, { id: "src.004", text: "福术 01" }], records: rowWith("src.003") }),
    );
    expect(report.warnings).toEqual([
      { row: 0, field: "sources", level: "warn", code: "source_entry_invalid", message: "第 1 条原文格式不对，已忽略。" },
      { row: 0, field: "sources", level: "warn", code: "source_entry_invalid", message: "第 2 条原文缺少 id 或 text，已忽略。" },
      {
        row: 0,
        field: "sources",
        level: "warn",
        code: "source_too_long",
        message: "原文 src.003 太长（超过 20000 字），引用它的记录会缺少原文。",
        value: 20_001,
      },
      { row: 1, field: "source_id", level: "warn", code: "source_unknown", message: "找不到原文 src.003，该条只导入正文。", value: "src.003" },
    ]);
    expect(report.valid).toHaveLength(1);
    expect(report.valid[0]?.source).toBeNull();
  });

  test("a table of another type is ignored with one warning", () => {
    expect(check(file({ sources: "src" })).warnings).toEqual([
      { row: 0, field: "sources", level: "warn", code: "sources_ignored", message: "原文表格式不对，已忽略。" },
    ]);
  });
});

describe("record rows", () => {
  const rowReport = (entry: unknown) => check(file({ records: [entry] }));
  const base = { content: "两只鸟", shu: 7 };

  test.each([
    ["not an object", "两只鸟", ["row_not_object"], []],
    ["no content", { shu: 7 }, ["content_missing"], []],
    ["blank content", { content: " \n ", shu: 7 }, ["content_empty"], []],
    ["content of 501 characters", { content: "𠀀".repeat(501), shu: 7 }, ["content_too_long"], []],
    ["a source of 20001 characters", { ...base, source: "码".repeat(20_001) }, ["source_too_long"], []],
    ["no number", { content: "两只鸟" }, ["shu_missing"], []],
    ["a number of 101", { ...base, shu: 101 }, ["shu_invalid"], []],
    ["a number of 7.5", { ...base, shu: "7.5" }, ["shu_invalid"], []],
    ["a number true", { ...base, shu: true }, ["shu_invalid"], []],
    ["a date with seconds", { ...base, date: "2026-10-24 08:30:00" }, ["date_invalid"], []],
    ["30 February", { ...base, date: "2026-02-30" }, ["date_invalid"], []],
    ["a date that is a number", { ...base, date: 20261024 }, ["date_invalid"], []],
    ["an occurred_at that is no date", { ...base, occurred_at: "昨天" }, ["date_invalid"], []],
    ["a source that is no text", { ...base, source: 7 }, [], ["source_ignored"]],
    ["a source id that is no text", { ...base, source_id: 7 }, [], ["source_id_ignored"]],
    ["an unknown source id", { ...base, source_id: "src.009" }, [], ["source_unknown"]],
    ["an id that is a number", { ...base, id: 12 }, [], ["id_ignored"]],
    ["a blank id", { ...base, id: "  " }, [], ["id_ignored"]],
    ["a deletion time that is no date", { ...base, deleted_at: "昨天", deleted: true }, [], ["deleted_at_invalid"]],
    ["a derivation that is no text", { ...base, derivation: ["x"] }, [], ["derivation_ignored"]],
    ["a tag that is no text", { ...base, tags: ["鸟", 3] }, [], ["tags_ignored"]],
    ["tags that are no list", { ...base, tags: "鸟" }, [], ["tags_ignored"]],
    ["unknown symbols", { ...base, symbols: ["天", "凤", "凤"] }, [], ["symbols_unknown"]],
    ["unknown guas", { ...base, guas: ["屯"] }, [], ["guas_unknown"]],
  ])("a row with %s", (_name, entry, errors, warnings) => {
    const report = rowReport(entry);
    expect(codes(report.errors)).toEqual(errors);
    expect(codes(report.warnings)).toEqual(warnings);
    expect(report.valid).toHaveLength(errors.length === 0 ? 1 : 0);
    for (const issue of [...report.errors, ...report.warnings]) expect(issue.row).toBe(1);
  });

  test("a row with two errors counts both in the summary, and the other rows stay usable", () => {
    const report = check(file({ records: [base, { content: "  ", shu: "" }] }));
    expect(report.errors).toEqual([
      { row: 2, field: "content", level: "error", code: "content_empty", message: "内容是空的。" },
      { row: 2, field: "shu", level: "error", code: "shu_missing", message: "缺少术（数）。" },
    ]);
    expect(report).toMatchObject({ ok: false, total: 2, summary: "共 2 条：可用 1 条，有问题 2 处。" });
    expect(report.valid).toHaveLength(1);
  });

  test("issues carry their fields and values", () => {
    const report = rowReport({ content: "两只鸟", shu: "x", id: 12, tags: ["鸟", 3], symbols: ["凤", "天"], source_id: [] });
    expect(report.errors).toEqual([{ row: 1, field: "shu", level: "error", code: "shu_invalid", message: "术（数）必须是 0–100 之间的整数。", value: "x" }]);
    expect(report.warnings).toEqual([
      { row: 1, field: "source_id", level: "warn", code: "source_id_ignored", message: "原文引用不是文字，已忽略。", value: [] },
      { row: 1, field: "id", level: "warn", code: "id_ignored", message: "id 应为文字，已忽略（该条会当作新记录）。", value: 12 },
      { row: 1, field: "tags", level: "warn", code: "tags_ignored", message: "标签格式不对（应是文字数组），已忽略。", value: ["鸟", 3] },
    ]);
    // The knowledge-base checks are skipped on a row with an error.
    expect(codes(report.warnings)).not.toContain("symbols_unknown");
  });

  test("the knowledge-base warnings name each unknown name once, joined by 、", () => {
    const report = rowReport({ ...base, symbols: ["凤", "天", "麟", "凤"], guas: ["乾", "屯"] });
    expect(report.warnings).toEqual([
      { row: 1, field: "symbols", level: "warn", code: "symbols_unknown", message: "象库里没有这些象，已跳过：凤、麟", value: ["凤", "麟"] },
      { row: 1, field: "guas", level: "warn", code: "guas_unknown", message: "卦里没有这些名字，已跳过：屯", value: ["屯"] },
    ]);
    expect(report.valid[0]).toMatchObject({ symbols: ["天"], guas: ["乾"] });
    expect(report.summary).toBe("共 1 条，全部可用（2 处提示）。");
  });

  test("without name sets every name counts as known", () => {
    const report = checkImportDocument(file({ records: [{ ...base, symbols: ["凤"], guas: ["屯"] }] }), {});
    expect(report.warnings).toEqual([]);
    expect(report.valid[0]).toMatchObject({ symbols: ["凤"], guas: ["屯"] });
  });

  test("a usable row is trimmed and normalised", () => {
    const report = rowReport({
      id: " rec.1 ",
      content: " 两只鸟 ",
      source: " 香术特码 07 ",
      source_id: "src.009",
      shu: " +7.0 ",
      tags: [" 白鹭 ", "", "白鹭"],
      symbols: "天",
      guas: [" 乾 "],
      derivation: "  ",
    });
    expect(report.warnings).toEqual([]);
    expect(report.valid).toEqual([
      {
        id: "rec.1",
        content: "两只鸟",
        source: "香术特码 07",
        shu: 7,
        occurred_at: null,
        occurred_precision: "day",
        derivation: null,
        tags: ["白鹭", "白鹭"],
        symbols: [],
        guas: ["乾"],
        deleted_at: null,
      },
    ]);
  });

  test.each([
    ["7", 7],
    ["7.0", 7],
    [7, 7],
    [" 0 ", 0],
    [100, 100],
  ])("the number %j reads as %d", (shu, expected) => {
    expect(rowReport({ content: "两只鸟", shu }).valid[0]?.shu).toBe(expected);
  });
});

describe("dates and deletion", () => {
  const dateOf = (entry: object) => {
    const row = check(file({ records: [{ content: "两只鸟", shu: 7, ...entry }] })).valid[0];
    return row && [row.occurred_at, row.occurred_precision];
  };
  let zone: string | undefined;
  beforeEach(() => {
    zone = process.env.TZ;
  });
  afterEach(() => {
    process.env.TZ = zone;
    vi.useRealTimers();
  });

  test.each([
    ["Asia/Shanghai", { date: "2026-10-24" }, ["2026-10-24T12:00:00.000Z", "day"]],
    ["America/New_York", { date: "2026-10-24" }, ["2026-10-24T12:00:00.000Z", "day"]],
    ["Asia/Shanghai", { date: "2026-10-24T08:30" }, ["2026-10-24T00:30:00.000Z", "minute"]],
    ["Asia/Shanghai", { date: " 2026-10-24 08:30 " }, ["2026-10-24T00:30:00.000Z", "minute"]],
    ["America/New_York", { date: "2026-10-24 08:30" }, ["2026-10-24T12:30:00.000Z", "minute"]],
    ["Asia/Shanghai", { occurred_at: "2026-10-24" }, ["2026-10-24T12:00:00.000Z", "day"]],
    ["Asia/Shanghai", { date: null, occurred_at: "2026-10-24" }, ["2026-10-24T12:00:00.000Z", "day"]],
    ["Asia/Shanghai", { date: "", occurred_at: "2026-10-24" }, [null, "day"]],
    ["Asia/Shanghai", {}, [null, "day"]],
  ])("in %s, %j gives %j", (timeZone, entry, expected) => {
    process.env.TZ = timeZone;
    expect(dateOf(entry)).toEqual(expected);
  });

  test.each(["2026-13-01", "2026-10-24 24:00", "2026-10-24 08:60", "2026-1-24", "2026/10/24", "2026-10-24T08:30Z", "2026-03-08 02:30"])(
    "%s is refused in New York",
    (date) => {
      process.env.TZ = "America/New_York";
      expect(codes(check(file({ records: [{ content: "两只鸟", shu: 7, date }] })).errors)).toEqual(["date_invalid"]);
    },
  );

  test.each([
    [{ deleted_at: "2026-10-24T08:30:00+08:00" }, "2026-10-24T00:30:00.000Z"],
    [{ deleted_at: "2026-10-24T00:30:00.000Z", deleted: false }, "2026-10-24T00:30:00.000Z"],
    [{ deleted: true }, "2026-12-06T01:30:00.000Z"],
    [{ deleted_at: " ", deleted: true }, "2026-12-06T01:30:00.000Z"],
    [{ deleted: "true" }, null],
    [{ deleted_at: "2026-02-30T00:00:00Z", deleted: true }, null],
  ])("deletion %j gives %s", (entry, expected) => {
    vi.useFakeTimers({ now: new Date("2026-12-06T01:30:00.000Z") });
    expect(check(file({ records: [{ content: "两只鸟", shu: 7, ...entry }] })).valid[0]?.deleted_at).toBe(expected);
  });
});

test("the check never throws, whatever JSON value it is given", () => {
  const entry = fc.dictionary(
    fc.constantFrom(
      "id",
      "content",
      "source",
      "source_id",
      "shu",
      "tags",
      "symbols",
      "guas",
      "date",
      "occurred_at",
      "derivation",
      "deleted_at",
      "deleted",
      "type",
      "flat",
      "special",
      "created_at",
      "choices",
      "text",
    ),
    fc.jsonValue({ maxDepth: 2 }),
  );
  const document = fc.record(
    {
      format: fc.oneof(fc.constant("lanxi-kb"), fc.jsonValue({ maxDepth: 1 })),
      version: fc.oneof(fc.constant(1), fc.constant("1"), fc.jsonValue({ maxDepth: 1 })),
      sources: fc.oneof(fc.array(fc.oneof(entry, fc.jsonValue({ maxDepth: 1 }))), fc.dictionary(fc.string(), fc.jsonValue({ maxDepth: 1 }))),
      records: fc.oneof(fc.array(fc.oneof(entry, fc.jsonValue({ maxDepth: 1 }))), fc.jsonValue({ maxDepth: 1 })),
      predictions: fc.oneof(fc.array(fc.oneof(entry, fc.jsonValue({ maxDepth: 1 }))), fc.jsonValue({ maxDepth: 1 })),
    },
    { requiredKeys: [] },
  );
  fc.assert(
    fc.property(fc.oneof(document, fc.jsonValue()), (value) => {
      const report = checkImportDocument(value, known);
      expect(report.ok).toBe(report.errors.length === 0);
      expect(typeof report.summary).toBe("string");
    }),
    { numRuns: 2000 },
  );
});

test("nesting deeper than the limit, anywhere in a file, is refused and never thrown", () => {
  // Written as text: JSON.stringify itself would overflow on such a value.
  const nested = (levels: number, inner: unknown) => "[".repeat(levels) + JSON.stringify(inner) + "]".repeat(levels);
  const place = fc.constantFrom("format", "records", "predictions", "sources", "extra");
  fc.assert(
    fc.property(place, fc.integer({ min: 64, max: 20_000 }), fc.jsonValue({ maxDepth: 1 }), (key, levels, inner) => {
      const text = JSON.stringify(file({ [key]: "@" })).replace('"@"', () => nested(levels, inner));
      expect(checkImportText(text, known).errors.map((issue) => issue.code)).toEqual(["nesting_too_deep"]);
    }),
    { numRuns: 200 },
  );
});

test("a 10 MB file is checked whole without throwing", () => {
  const content = "鸟".repeat(480);
  fc.assert(
    fc.property(fc.integer({ min: 0, max: 100 }), fc.constantFrom("", "\uFEFF"), (shu, mark) => {
      const records = Array.from({ length: 7_000 }, (_, index) => ({ id: `rec.${index}`, content, shu, date: "2026-10-24" }));
      const text = mark + JSON.stringify(file({ records }));
      expect(text.length).toBeGreaterThan(3_400_000); // 10 MB as UTF-8
      const report = checkImportText(text, known);
      expect(report).toMatchObject({ ok: true, total: 7_000, errors: [] });
      expect(report.valid).toHaveLength(7_000);
    }),
    { numRuns: 3 },
  );
});
