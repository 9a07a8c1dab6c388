import { describe, expect, it } from "vitest";
import {
  filterPredictions,
  predictionCounts,
  predictionPlaces,
  predictionSections,
  predictionTimeText,
  sourceCountText,
  sourceTimeText,
} from "./predictionView";
import type { Prediction } from "./prediction";
import { storedRecord } from "../../tests/fixtures/records";

const hk: Prediction = { id: "pred.hk", type: "hk", flat: [7, 12, 13, 14, 21, 22], special: [7], created_at: "2026-03-01T00:00:00.000Z" };
const dlt: Prediction = { id: "pred.dlt", type: "dlt", flat: [9, 10, 12, 14, 18], special: [11, 12], created_at: "2026-02-01T00:00:00.000Z" };

describe("time texts", () => {
  const at = new Date(2026, 2, 7, 6, 40).toISOString();
  it.each([
    ["full", new Date(2026, 5, 1), "2026-03-07 06:40"],
    ["short within the year", new Date(2026, 11, 31), "03-07 06:40"],
    ["short in another year", new Date(2027, 0, 1), "2026-03-07 06:40"],
  ] as const)("%s", (name, now, expected) => {
    expect(predictionTimeText(at, name === "full" ? "full" : "short", now)).toBe(expected);
  });

  it("shows a source's minute time in full form, a day time as its date, and no time as nothing", () => {
    expect(sourceTimeText({ occurred_at: at, occurred_precision: "minute" })).toBe("2026-03-07 06:40");
    expect(sourceTimeText({ occurred_at: "2026-03-05T12:00:00.000Z", occurred_precision: "day" })).toBe("2026-03-05");
    expect(sourceTimeText({ occurred_at: null, occurred_precision: "day" })).toBe("");
  });
});

describe("list", () => {
  it("counts every chip and filters by kind", () => {
    expect(predictionCounts([hk, dlt, dlt])).toEqual({ all: 3, aomen: 0, hk: 1, fc: 0, dlt: 2 });
    expect(filterPredictions([hk, dlt], "dlt")).toEqual([dlt]);
    expect(filterPredictions([hk, dlt], "all")).toEqual([hk, dlt]);
  });

  it("lists the places 平码 first with their stored choices, whatever the records", () => {
    const places = predictionPlaces(dlt, { "pred.dlt": { "special-0": "rec.gone" }, "pred.hk": { "flat-0": "rec.x" } });
    expect(places.map((place) => `${place.slot} ${place.text} ${place.choice ?? "-"}`)).toEqual([
      "flat-0 09 -",
      "flat-1 10 -",
      "flat-2 12 -",
      "flat-3 14 -",
      "flat-4 18 -",
      "special-0 11 rec.gone",
      "special-1 12 -",
    ]);
  });
});

describe("predictionSections", () => {
  const records = [
    storedRecord({ id: "rec.flat", source: "香港平码 07", shu: 7, occurred_at: "2026-01-02T12:00:00.000Z" }),
    storedRecord({ id: "rec.flat.old", source: "香港 07.01.02.03.04.05.06", shu: 7, occurred_at: "2026-01-01T12:00:00.000Z" }),
    storedRecord({ id: "rec.special", source: "香港特码 07", shu: 7 }),
  ];

  it("gives each place its sources, and a choice only when it names one of them", () => {
    const sections = predictionSections(hk, records, { "pred.hk": { "flat-0": "rec.flat.old", "special-0": "rec.flat" } });
    const flat07 = sections[0];
    const special07 = sections[6];
    expect(flat07?.sources.map((row) => row.id)).toEqual(["rec.flat", "rec.flat.old"]);
    expect(flat07?.chosen?.id).toBe("rec.flat.old");
    expect(special07?.sources.map((row) => row.id)).toEqual(["rec.special"]);
    // A stored choice outside the candidates counts as none, though it stays stored.
    expect([special07?.choice, special07?.chosen]).toEqual(["rec.flat", undefined]);
    expect(sections.slice(1, 6).every((section) => section.sources.length === 0)).toBe(true);
    expect([sourceCountText(flat07?.sources.length ?? 0), sourceCountText(0)]).toEqual(["2 条来源", "暂无来源"]);
  });
});
