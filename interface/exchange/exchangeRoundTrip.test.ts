import { readFileSync } from "node:fs";
import Ajv from "ajv";
import { afterEach, beforeEach, describe, expect, test } from "vitest";
import { replaceRepository } from "../data/getRepository";
import { MemoryStore } from "../data/memoryStore";
import type { Record } from "../data/record";
import { listTags, saveTags } from "../data/tags";
import { storedRecord } from "../../tests/fixtures/records";
import { knownGuas, knownSymbols } from "../kb/lookups";
import { createPrediction, exportPredictions, importPredictions, readPredictionChoices, setPredictionChoice } from "../lottery/predictionStore";
import { applyImport, predictionsNote } from "./applyImport";
import { exportDateText, buildExportDocument } from "./exportDocument";
import { checkImportText } from "./importCheck";

const schema: object = JSON.parse(readFileSync(new URL("../../docs/lanxi-kb-v1.schema.json", import.meta.url), "utf8"));
const validate = new Ajv({ allErrors: true }).compile(schema);
const known = { knownSymbols, knownGuas };
const exportedAt = new Date("2026-12-06T01:30:00.000Z");

let store: MemoryStore;
let zone: string | undefined;
beforeEach(() => {
  zone = process.env.TZ;
  process.env.TZ = "Asia/Shanghai";
  store = new MemoryStore();
  replaceRepository(store);
  importPredictions([], "replace");
});
afterEach(() => {
  process.env.TZ = zone;
  replaceRepository(null);
});

/**
 * A small notebook: tags, shared sources, both precisions, knowledge-base links, a
 * tombstone, a prediction with a chosen record. The untidy one also has a deleted
 * tag, an untrimmed source and a symbol id the knowledge base lacks.
 */
async function seedNotebook(untidy = false): Promise<Record[]> {
  await saveTags([
    { id: "tag.1", name: "白鹭", color: null, created_at: "2026-01-01T00:00:00.000Z" },
    { id: "tag.2", name: "清晨", color: null, created_at: "2026-01-01T00:00:00.000Z" },
  ]);
  const records = [
    storedRecord({
      id: "rec.a",
      content: "两只白鹭飞向 6 位",
      shu: 6,
      source: "香术特码 07",
      tag_ids: ["tag.1", "tag.2"],
      symbol_ids: untidy ? ["sym.001", "sym.missing"] : ["sym.001"],
      gua_ids: ["ba.qian", "hx.0003"],
      occurred_at: "2026-10-24T12:00:00.000Z",
    }),
    storedRecord({
      id: "rec.b",
      content: "一只鸟",
      shu: 7,
      source: untidy ? " 香术特码 07 " : "香术特码 07",
      tag_ids: untidy ? ["tag.gone"] : ["tag.2"],
      occurred_at: "2026-10-24T00:30:00.000Z",
      occurred_precision: "minute",
      derivation: "六加一",
    }),
    storedRecord({ id: "rec.c", content: "楼顶", shu: 0, source: "福术 01", deleted_at: "2026-11-01T00:00:00.000Z" }),
    storedRecord({ id: "rec.d", content: "无原文", shu: 100 }),
  ];
  await store.putMany(records);
  const prediction = createPrediction("dlt", [9, 10, 12, 14, 18], [11, 12], new Date("2026-03-01T00:00:00.000Z"));
  setPredictionChoice(prediction.id, "flat-0", "rec.a");
  return records;
}

describe("the export document", () => {
  test("writes every key in its order, sources shared and numbered, names in place of ids, tombstones included", async () => {
    await seedNotebook(true);
    const document = await buildExportDocument(exportedAt);
    expect(Object.keys(document)).toEqual(["format", "version", "exported_at", "app_version", "sources", "records", "predictions"]);
    expect(document).toMatchObject({ format: "lanxi-kb", version: 1, exported_at: "2026-12-06T01:30:00.000Z", app_version: "v1.1.0" });
    expect(document.sources).toEqual([
      { id: "src.001", text: "香术特码 07" },
      { id: "src.002", text: "福术 01" },
    ]);
    expect(document.records).toEqual([
      {
        id: "rec.a",
        content: "两只白鹭飞向 6 位",
        source_id: "src.001",
        shu: 6,
        tags: ["白鹭", "清晨"],
        symbols: ["天"],
        guas: ["乾", "水雷屯"],
        date: "2026-10-24",
      },
      {
        id: "rec.b",
        content: "一只鸟",
        source_id: "src.001",
        shu: 7,
        tags: ["tag.gone"],
        symbols: [],
        guas: [],
        date: "2026-10-24 08:30",
        derivation: "六加一",
      },
      { id: "rec.c", content: "楼顶", source_id: "src.002", shu: 0, tags: [], symbols: [], guas: [], deleted_at: "2026-11-01T00:00:00.000Z" },
      { id: "rec.d", content: "无原文", shu: 100, tags: [], symbols: [], guas: [] },
    ]);
    expect(Object.keys(document.records[1] ?? {})).toEqual(["id", "content", "source_id", "shu", "tags", "symbols", "guas", "date", "derivation"]);
    expect(document.predictions).toEqual([{ ...exportPredictions()[0], choices: { "flat-0": "rec.a" } }]);
    expect(Object.keys(document.predictions?.[0] ?? {})).toEqual(["id", "type", "flat", "special", "created_at", "choices"]);
    expect(validate(JSON.parse(JSON.stringify(document))), JSON.stringify(validate.errors)).toBe(true);
  });

  test("a notebook without sources or predictions has neither key, and still fits the schema", async () => {
    await store.putMany([storedRecord({ id: "rec.a" })]);
    const document = await buildExportDocument(exportedAt);
    expect(Object.keys(document)).toEqual(["format", "version", "exported_at", "app_version", "records"]);
    expect(validate(document), JSON.stringify(validate.errors)).toBe(true);
    expect(validate({ ...document, records: [{ content: "两只鸟" }] })).toBe(false);
  });

  test("the sources table passes 999 with four digits", async () => {
    await store.putMany(Array.from({ length: 1000 }, (_, index) => storedRecord({ id: `rec.${index}`, source: `原文 ${index}` })));
    const document = await buildExportDocument(exportedAt);
    expect(document.sources?.slice(-2).map((source) => source.id)).toEqual(["src.999", "src.1000"]);
  });

  test.each([
    ["Asia/Shanghai", "2026-10-24 08:30"],
    ["America/New_York", "2026-10-23 20:30"],
  ])("the date of a minute-precision record in %s is %s", (timeZone, expected) => {
    process.env.TZ = timeZone;
    expect(exportDateText({ occurred_at: "2026-10-24T00:30:00.000Z", occurred_precision: "minute" })).toBe(expected);
    expect(exportDateText({ occurred_at: "2026-10-24T12:00:00.000Z", occurred_precision: "day" })).toBe("2026-10-24");
    expect(exportDateText({ occurred_at: null, occurred_precision: "day" })).toBeUndefined();
  });
});

test("the format document's full example fits the schema and imports without a single issue", () => {
  const guide = readFileSync(new URL("../../docs/数据格式-v1.1.md", import.meta.url), "utf8");
  const example = guide.slice(guide.indexOf("## 九、完整例子")).match(/```json\n([\s\S]*?)```/)?.[1] ?? "";
  expect(validate(JSON.parse(example)), JSON.stringify(validate.errors)).toBe(true);
  const report = checkImportText(example, known);
  expect([report.errors, report.warnings]).toEqual([[], []]);
  expect(report.summary).toBe("共 3 条，推算 1 组，全部可用。");
});

describe("round trips", () => {
  const exportText = async () => JSON.stringify(await buildExportDocument(exportedAt), null, 2);

  test("merging a notebook's own export back changes nothing, and says so, the second time too", async () => {
    await seedNotebook();
    const before = await store.all();
    const predictionsBefore = [exportPredictions(), readPredictionChoices()];
    const text = await exportText();
    for (const round of ["first", "second"]) {
      const report = checkImportText(text, known);
      expect(report.errors).toEqual([]);
      expect(report.warnings).toEqual([]);
      const result = await applyImport(report, "merge");
      expect(result.plan, round).toMatchObject({ insert: [], update: [], unchanged: 4, before: 4, after: 4 });
      expect(await store.all()).toEqual(before);
      expect(result.tagsCreated).toBe(0);
      expect(result, round).toMatchObject({ predictionsAdded: 0, predictionsUpdated: 0, predictionsUnchanged: 1, choicesRestored: 0 });
      expect(predictionsNote(result)).toBe("推算：新增 0 组、更新 0 组、未变 1 组。");
      expect([exportPredictions(), readPredictionChoices()]).toEqual(predictionsBefore);
    }
  });

  test("an export read back in the same time zone gives the same records", async () => {
    process.env.TZ = "America/New_York";
    const records = await seedNotebook();
    const text = await exportText();
    replaceRepository((store = new MemoryStore()));
    await saveTags([
      { id: "tag.1", name: "白鹭", color: null, created_at: "2026-01-01T00:00:00.000Z" },
      { id: "tag.2", name: "清晨", color: null, created_at: "2026-01-01T00:00:00.000Z" },
    ]);
    await applyImport(checkImportText(text, known), "replace");
    const withoutStamps = (record: Record) => ({ ...record, created_at: "", updated_at: "" });
    expect((await store.all()).map(withoutStamps)).toEqual(records.map(withoutStamps));
  });

  test("a tag id whose tag was deleted comes back as a tag of that name", async () => {
    await seedNotebook(true);
    const result = await applyImport(checkImportText(await exportText(), known), "merge");
    const created = (await listTags()).find((tag) => tag.name === "tag.gone");
    expect(result.tagsCreated).toBe(1);
    expect((await store.get("rec.b"))?.tag_ids).toEqual([created?.id]);
  });

  test("a replace empties predictions and choices even when the file has none", async () => {
    await seedNotebook();
    const result = await applyImport(
      checkImportText(JSON.stringify({ format: "lanxi-kb", version: 1, records: [{ content: "新", shu: 1 }] }), known),
      "replace",
    );
    expect(exportPredictions()).toEqual([]);
    expect(readPredictionChoices()).toEqual({});
    expect(result.plan).toMatchObject({ removed: 4, before: 4, after: 1, summary: "清空原有 4 条，导入 1 条。" });
    expect(await store.all()).toHaveLength(1);
  });

  test("new tag names are created once each however many rows use them; names become ids once each", async () => {
    const file = {
      format: "lanxi-kb",
      version: 1,
      records: [
        { content: "一", shu: 1, tags: ["白鹭", "清晨", "白鹭"], symbols: ["天", "天"], guas: ["乾", "乾为天", "乾"] },
        { content: "二", shu: 2, tags: [" 白鹭 "] },
      ],
    };
    const result = await applyImport(checkImportText(JSON.stringify(file), known), "merge");
    const tags = await listTags();
    expect(result.tagsCreated).toBe(2);
    expect(tags.map((tag) => tag.name)).toEqual(["白鹭", "清晨"]);
    const [first, second] = await store.all();
    expect(first).toMatchObject({ tag_ids: [tags[0]?.id, tags[1]?.id], symbol_ids: ["sym.001"], gua_ids: ["ba.qian", "hx.0001"] });
    expect(second?.tag_ids).toEqual([tags[0]?.id]);
  });

  test("a file row marked deleted turns a live record into a tombstone; a live row never revives one", async () => {
    await store.putMany([storedRecord({ id: "rec.live" }), storedRecord({ id: "rec.gone", content: "旧", deleted_at: "2026-11-01T00:00:00.000Z" })]);
    const file = {
      format: "lanxi-kb",
      version: 1,
      records: [
        { id: "rec.live", content: "两只鸟", shu: 18, deleted: true },
        { id: "rec.gone", content: "旧", shu: 18 },
      ],
    };
    const result = await applyImport(checkImportText(JSON.stringify(file), known), "merge");
    expect(result.plan).toMatchObject({ update: [expect.objectContaining({ id: "rec.live" })], unchanged: 1 });
    expect((await store.get("rec.live"))?.deleted_at).toEqual(expect.any(String));
    expect((await store.get("rec.gone"))?.deleted_at).toBe("2026-11-01T00:00:00.000Z");
  });
});
