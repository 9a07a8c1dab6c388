import { describe, expect, it } from "vitest";
import { findPredictionSources } from "./predictionSources";
import { storedRecord } from "../../tests/fixtures/records";
import type { DrawRole, LotteryKindKey } from "./kinds";

const hkFlat07 = storedRecord({ id: "rec.hk", source: "香港平码 07", shu: 7 });
const hkFlat07WrongShu = storedRecord({ id: "rec.eight", source: "香港平码 07", shu: 8 });

describe("findPredictionSources", () => {
  it.each<[string, LotteryKindKey, DrawRole, number, string[]]>([
    ["07 as 平码 of a 香术 prediction", "hk", "flat", 7, ["rec.hk"]],
    ["not 07 as its 特码", "hk", "special", 7, []],
    ["not 07 for 澳术", "aomen", "flat", 7, []],
    ["a record with shu 8 and the same source supports nothing, not even 08", "hk", "flat", 8, []],
  ])("%s", (_, kind, role, number, expected) => {
    expect(findPredictionSources([hkFlat07, hkFlat07WrongShu], kind, role, number).map((row) => row.id)).toEqual(expected);
  });

  it("reads a sequence's front as 平码 and its back as 特码", () => {
    const records = [
      storedRecord({ id: "rec.front", source: "大乐透 03.11.19.25.31.05.09", shu: 11 }),
      storedRecord({ id: "rec.back", source: "大乐透 03.11.19.25.31.05.09", shu: 9 }),
    ];
    expect(findPredictionSources(records, "dlt", "flat", 11).map((row) => row.id)).toEqual(["rec.front"]);
    expect(findPredictionSources(records, "dlt", "special", 11)).toEqual([]);
    expect(findPredictionSources(records, "dlt", "special", 9).map((row) => row.id)).toEqual(["rec.back"]);
  });

  it("orders the latest occurrence first and records without a time last", () => {
    const records = [
      storedRecord({ id: "rec.none", source: "香港特码 07", shu: 7, occurred_at: null }),
      storedRecord({ id: "rec.old", source: "香港特码 07", shu: 7, occurred_at: "2026-01-01T12:00:00.000Z" }),
      storedRecord({ id: "rec.new", source: "香港特码 07", shu: 7, occurred_at: "2026-02-01T12:00:00.000Z" }),
    ];
    expect(findPredictionSources(records, "hk", "special", 7).map((row) => row.id)).toEqual(["rec.new", "rec.old", "rec.none"]);
  });
});
