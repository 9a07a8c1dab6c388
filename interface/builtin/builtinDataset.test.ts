import { describe, expect, test } from "vitest";
import { contentProblem } from "../data/validation";
import { parseDrawMention } from "../lottery/drawMention";
import { kindKeyOfLabel, lotteryKinds } from "../lottery/kinds";
import { validatePredictionNumbers } from "../lottery/predictionNumbers";
import committed from "./builtinDataset.json";
import { builtinPredictionsStamp, builtinRecordsStamp, loadBuiltinDataset, storedBuiltinRecord, type BuiltinDataset } from "./dataset";
import { generateBuiltinDataset } from "./datasetGenerator";

const dataset = committed as unknown as BuiltinDataset;
const sourceIds = Object.keys(dataset.sources);

/** The kind key, role and number that a source text names, read by the draw-mention parser. */
function sourceDraw(sourceId: string) {
  const text = dataset.sources[sourceId] ?? "";
  const number = Number(text.slice(-2));
  const mention = parseDrawMention(text, number);
  if (!mention?.role) throw new Error(`${sourceId} 的来源读不出：${text}`);
  return { kind: kindKeyOfLabel(mention.type), role: mention.role, number: mention.numbers[0], mention };
}

describe("the committed built-in dataset", () => {
  test("is exactly what the generator makes, with this build's stamps", async () => {
    expect(generateBuiltinDataset()).toEqual(dataset);
    expect(await loadBuiltinDataset()).toEqual(dataset);
    expect([dataset.recordsStamp, dataset.predictionsStamp]).toEqual([builtinRecordsStamp, builtinPredictionsStamp]);
    expect(builtinRecordsStamp.startsWith(`${dataset.records.length}-`)).toBe(true);
    expect(builtinPredictionsStamp).toBe(`${dataset.predictions.length}-fc99a068`);
  });

  test("holds the 292 sources in order, each text a single-number draw of its kind, role and number", () => {
    expect(sourceIds).toEqual(Array.from({ length: 292 }, (_, index) => `src.${String(index + 1).padStart(3, "0")}`));
    const landmarks: [string, string][] = [
      ["src.001", "澳术平码 01"],
      ["src.049", "澳术平码 49"],
      ["src.050", "澳术特码 01"],
      ["src.098", "澳术特码 49"],
      ["src.099", "香术平码 01"],
      ["src.148", "香术特码 01"],
      ["src.197", "福术平码 01"],
      ["src.229", "福术平码 33"],
      ["src.230", "福术特码 01"],
      ["src.245", "福术特码 16"],
      ["src.246", "体术平码 01"],
      ["src.280", "体术平码 35"],
      ["src.281", "体术特码 01"],
      ["src.292", "体术特码 12"],
    ];
    for (const [id, text] of landmarks) expect(dataset.sources[id]).toBe(text);

    // 澳术, 香术, 福术, 体术; within a kind all 平码 from 01 to its maximum, then all 特码.
    const expected = lotteryKinds.flatMap((kind) =>
      (["flat", "special"] as const).flatMap((role) =>
        Array.from({ length: role === "flat" ? kind.flatMax : kind.specialMax }, (_, index) => [kind.key, role, index + 1]),
      ),
    );
    const parsed = sourceIds.map((id) => {
      const { kind, role, number, mention } = sourceDraw(id);
      expect([mention.draw, mention.hitIndex], id).toEqual([dataset.sources[id], 0]);
      return [kind, role, number];
    });
    expect(parsed).toEqual(expected);
  });

  test("groups 1189 records by source in source order, 3 to 5 each, with the expected counts and totals", () => {
    const { records } = dataset;
    expect(records.map((record) => record.id)).toEqual(Array.from({ length: 1189 }, (_, index) => `stress.builtin.${String(index + 1).padStart(4, "0")}`));
    const sizes = new Map<string, number>();
    let lastSource = -1;
    for (const record of records) {
      const sourceIndex = sourceIds.indexOf(record.source_id);
      expect(sourceIndex, record.id).toBeGreaterThanOrEqual(lastSource);
      lastSource = sourceIndex;
      sizes.set(record.source_id, (sizes.get(record.source_id) ?? 0) + 1);
      expect(record.shu, record.id).toBe(sourceDraw(record.source_id).number);
    }
    expect([...sizes.keys()]).toEqual(sourceIds);
    const groupsOf = (size: number) => [...sizes.values()].filter((value) => value === size).length;
    expect([groupsOf(5), groupsOf(4), groupsOf(3), sizes.size]).toEqual([107, 99, 86, 292]);

    const totals = new Map<string, number>();
    for (const record of records) {
      const text = dataset.sources[record.source_id] ?? "";
      const part = text.slice(0, 4);
      totals.set(part, (totals.get(part) ?? 0) + 1);
    }
    expect(Object.fromEntries(totals)).toEqual({
      澳术平码: 198,
      澳术特码: 199,
      香术平码: 198,
      香术特码: 200,
      福术平码: 136,
      福术特码: 66,
      体术平码: 142,
      体术特码: 50,
    });
  });

  test("steps the times by 30 minutes (occurred) and one minute (created), and leaves the rest empty", () => {
    const { records } = dataset;
    expect(records[0]?.occurred_at).toBe("2026-11-10T08:30:00.000Z");
    expect(records.at(-1)?.occurred_at).toBe("2026-12-05T02:30:00.000Z");
    expect(records[0]?.created_at).toBe("2026-12-05T02:00:00.000Z");
    records.forEach((record, index) => {
      expect(Date.parse(record.occurred_at ?? "")).toBe(Date.parse("2026-11-10T08:30:00.000Z") + index * 1_800_000);
      expect(Date.parse(record.created_at)).toBe(Date.parse("2026-12-05T02:00:00.000Z") + index * 60_000);
      expect(record).toMatchObject({
        updated_at: record.created_at,
        occurred_precision: "day",
        derivation: null,
        tag_ids: [],
        symbol_ids: [],
        gua_ids: [],
        deleted_at: null,
      });
    });
  });

  test("tells each record in its own sentence, ending in single-digit arithmetic that yields its number", () => {
    const reckoning = /(\d)×(\d)([+-])(\d)=(\d{1,2})号(特码)?。$/u;
    for (const record of dataset.records) {
      const { role } = sourceDraw(record.source_id);
      const { content } = record;
      expect(contentProblem(content), record.id).toBeNull();
      if (role === "flat") expect(content, record.id).toMatch(/^走到[^，]+，.*\d号。$/u);
      else expect(content, record.id).toMatch(/^第一次看到，.*号特码。$/u);
      const match = reckoning.exec(content);
      if (!match) throw new Error(`${record.id} 没有算式：${content}`);
      const [, a, b, sign, c, result, special] = match;
      expect(Boolean(special), record.id).toBe(role === "special");
      expect(Number(result), record.id).toBe(record.shu);
      expect(Number(a) * Number(b) + (sign === "+" ? 1 : -1) * Number(c), record.id).toBe(record.shu);
      // The figures of the arithmetic are the position and counts the sentence tells of.
      const sentence = content.slice(0, match.index);
      for (const figure of [`第${a}位`, `${b}只`, `${c}只`]) expect(sentence, record.id).toContain(figure);
    }
    expect(new Set(dataset.records.map((record) => record.content)).size).toBe(dataset.records.length);
  });

  test("carries the four predictions with their choices, each naming a record of that kind, part and number", () => {
    expect(dataset.predictions.map(({ id, type, flat, special, created_at }) => [id, type, flat, special, created_at])).toEqual([
      ["pred.mxcvjr4m3", "dlt", [9, 10, 12, 14, 18], [11, 12], "2026-12-07T06:13:31.030Z"],
      ["pred.mxcviznu2", "fc", [1, 20, 21, 23, 22, 2], [12], "2026-12-07T06:12:55.434Z"],
      ["pred.mxcvhy2m1", "hk", [12, 13, 14, 17, 21, 22], [23], "2026-12-07T06:12:06.717Z"],
      ["pred.mxbuui571", "aomen", [2, 3, 4, 5, 6, 10], [12], "2026-12-06T13:06:06.811Z"],
    ]);
    const chosen = (index: number) => Object.entries(dataset.predictions[index]?.choices ?? {}).map(([slot, id]) => `${slot}→${id.slice(-4)}`);
    expect(chosen(0)).toEqual(["special-0→1183", "special-1→1189"]);
    expect(chosen(1)).toEqual(["flat-0→0796", "flat-2→0881", "special-0→0980"]);
    expect(chosen(2)).toEqual(["flat-0→0448", "flat-1→0451", "flat-2→0454", "flat-3→0465", "flat-5→0483"]);
    expect(chosen(3)).toEqual(["flat-0→0005", "flat-1→0012", "flat-2→0013", "flat-3→0017", "flat-4→0020", "flat-5→0038", "special-0→0245"]);

    for (const prediction of dataset.predictions) {
      expect(validatePredictionNumbers(prediction.type, prediction.flat, prediction.special)).toBeUndefined();
      for (const [slot, recordId] of Object.entries(prediction.choices)) {
        const [role, index] = slot.split("-") as ["flat" | "special", string];
        const number = (role === "flat" ? prediction.flat : prediction.special)[Number(index)];
        const record = dataset.records.find((row) => row.id === recordId);
        if (!record) throw new Error(`${recordId} 不存在`);
        const draw = sourceDraw(record.source_id);
        expect([draw.kind, draw.role, record.shu], `${prediction.id} ${slot}`).toEqual([prediction.type, role, number]);
        expect(parseDrawMention(dataset.sources[record.source_id], record.shu)?.hitIndex).toBe(0);
      }
    }
  });
});

describe("storedBuiltinRecord", () => {
  test("takes the source text from the source map, keeps source_id, and stores the record members in order", () => {
    const [first] = dataset.records;
    if (!first) throw new Error("数据集为空");
    const stored = storedBuiltinRecord(first, dataset.sources);
    expect(Object.keys(stored)).toEqual([
      "id",
      "content",
      "source",
      "shu",
      "occurred_at",
      "occurred_precision",
      "derivation",
      "tag_ids",
      "symbol_ids",
      "gua_ids",
      "created_at",
      "updated_at",
      "deleted_at",
      "source_id",
    ]);
    expect(stored).toMatchObject({ id: "stress.builtin.0001", source: "澳术平码 01", source_id: "src.001", shu: 1 });
    stored.tag_ids.push("tag.x");
    expect(first.tag_ids).toEqual([]);
  });

  test("gives a null source for a source id the map does not have", () => {
    const [first] = dataset.records;
    if (!first) throw new Error("数据集为空");
    expect(storedBuiltinRecord({ ...first, source_id: "src.999" }, dataset.sources).source).toBeNull();
    expect(storedBuiltinRecord({ ...first, source_id: "toString" }, dataset.sources).source).toBeNull();
  });
});
