import { describe, expect, it } from "vitest";
import { storedRecord } from "../../tests/fixtures/records";
import { buildNumberSourceIndex } from "./numberSources";
import { cellIndexAfterKey, choosePart, initialNumbersView, numberCells, numberDetail, readNumberSources, takeFirstEntry, withinRange } from "./numbersView";
import type { NumbersSelection } from "./numbersView";

const records = [
  storedRecord({ id: "rec.aomen-special-7", source: "澳门特码 07", shu: 7, occurred_at: "2026-03-05T12:00:00.000Z" }),
  storedRecord({ id: "rec.aomen-flat-3", source: "澳术平码 03", shu: 3 }),
  storedRecord({ id: "rec.aomen-flat-5", source: "澳术平码 05", shu: 5 }),
  storedRecord({ id: "rec.dlt-11", source: "大乐透 03.11.19.25.31.05.09", shu: 11 }),
  storedRecord({ id: "rec.dlt-miss", source: "大乐透 03.11.19.25.31.05.09", shu: 12 }),
  storedRecord({ id: "rec.hk-deleted", source: "香港特码 07", shu: 7, deleted_at: "2026-01-02T00:00:00.000Z" }),
  storedRecord({ id: "rec.plain", source: "路边两只鸟", shu: 7 }),
];
const index = buildNumberSourceIndex(records);

describe("the selection", () => {
  it("takes the index's first entry once per visit, and only once the index is not empty", () => {
    expect(takeFirstEntry(initialNumbersView, [])).toBe(initialNumbersView);
    const taken = takeFirstEntry(initialNumbersView, index);
    expect(taken).toEqual({ selection: { kind: "aomen", role: "flat", number: 3 }, firstEntryTaken: true });
    const chosenLater = { ...taken, selection: { kind: "hk", role: "special", number: 9 } } as const;
    expect(takeFirstEntry(chosenLater, index)).toBe(chosenLater);
  });

  it("takes a first entry beyond its grid as the part's 01", () => {
    const beyond = buildNumberSourceIndex([storedRecord({ source: "福彩平码 40", shu: 40 })]);
    expect(beyond[0]).toMatchObject({ type: "fc", role: "flat", number: 40 });
    expect(takeFirstEntry(initialNumbersView, beyond).selection).toEqual({ kind: "fc", role: "flat", number: 1 });
  });

  it.each<[NumbersSelection, NumbersSelection]>([
    [
      { kind: "fc", role: "special", number: 16 },
      { kind: "fc", role: "special", number: 16 },
    ],
    [
      { kind: "fc", role: "special", number: 17 },
      { kind: "fc", role: "special", number: 1 },
    ],
    [
      { kind: "dlt", role: "flat", number: 35 },
      { kind: "dlt", role: "flat", number: 35 },
    ],
    [
      { kind: "dlt", role: "flat", number: 0 },
      { kind: "dlt", role: "flat", number: 1 },
    ],
  ])("keeps %o inside the range as %o", (selection, expected) => {
    expect(withinRange(selection)).toEqual(expected);
  });

  it.each<[NumbersSelection, Parameters<typeof choosePart>[1], Parameters<typeof choosePart>[2], NumbersSelection]>([
    [{ kind: "aomen", role: "special", number: 49 }, "fc", "special", { kind: "fc", role: "special", number: 1 }],
    [{ kind: "aomen", role: "flat", number: 7 }, "aomen", "special", { kind: "aomen", role: "special", number: 1 }],
    [{ kind: "hk", role: "flat", number: 7 }, "dlt", "flat", { kind: "dlt", role: "flat", number: 1 }],
    [{ kind: "hk", role: "flat", number: 7 }, "hk", "flat", { kind: "hk", role: "flat", number: 7 }],
  ])("choosing a part from %o (%s %s) selects %o", (selection, kind, role, expected) => {
    expect(choosePart(selection, kind, role)).toEqual(expected);
  });
});

describe("readNumberSources", () => {
  it("counts every live record whose source names the kind, hit or not, beside the index", () => {
    const read = readNumberSources(records);
    expect(read.counts).toEqual({ aomen: 3, hk: 0, fc: 0, dlt: 2 });
    expect(read.index).toEqual(index);
    expect(readNumberSources([])).toEqual({ index: [], counts: { aomen: 0, hk: 0, fc: 0, dlt: 0 } });
  });
});

describe("the grid", () => {
  const cellTexts = (selection: NumbersSelection) => numberCells(index, selection).map((cell) => cell.countText);

  it("has one cell per number of the part's range", () => {
    expect(numberCells(index, { kind: "aomen", role: "flat", number: 1 })).toHaveLength(49);
    expect(numberCells(index, { kind: "fc", role: "flat", number: 1 })).toHaveLength(33);
    expect(numberCells(index, { kind: "fc", role: "special", number: 1 })).toHaveLength(16);
    expect(numberCells(index, { kind: "dlt", role: "special", number: 1 }).map((cell) => cell.number)).toEqual([1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12]);
  });

  it("counts a single-number mention under its own part only", () => {
    const special = numberCells(index, { kind: "aomen", role: "special", number: 7 });
    expect(special[6]).toEqual({ number: 7, countText: "1 源", active: true, empty: false });
    expect(special[5]).toEqual({ number: 6, countText: "—", active: false, empty: true });
    expect(cellTexts({ kind: "aomen", role: "flat", number: 1 })[6]).toBe("—");
  });

  it("counts a draw sequence only under the record's own number", () => {
    const flat = cellTexts({ kind: "dlt", role: "flat", number: 1 });
    expect(flat.filter((text) => text !== "—")).toEqual(["1 源"]);
    expect(flat[10]).toBe("1 源");
    expect(cellTexts({ kind: "dlt", role: "special", number: 1 }).every((text) => text === "—")).toBe(true);
  });

  it("shows every cell empty without records", () => {
    expect(numberCells([], initialNumbersView.selection).every((cell) => cell.empty && cell.countText === "—")).toBe(true);
  });
});

describe("the detail", () => {
  it("lists the sources latest first, with part label, short date or 未记日期, and content", () => {
    const both = buildNumberSourceIndex([
      storedRecord({ id: "rec.undated", content: "没记时间", source: "香港特码 07", shu: 7 }),
      storedRecord({ id: "rec.dated", content: "两只白鹭", source: "香术特码 07", shu: 7, occurred_at: "2026-03-05T12:00:00.000Z" }),
    ]);
    expect(numberDetail(both, { kind: "hk", role: "special", number: 7 })).toEqual({
      kindLabel: "香术",
      roleLabel: "特码",
      numberText: "07",
      sources: [
        { key: "rec.dated:1", recordId: "rec.dated", roleLabel: "特码", when: "3月5日", content: "两只白鹭" },
        { key: "rec.undated:1", recordId: "rec.undated", roleLabel: "特码", when: "未记日期", content: "没记时间" },
      ],
    });
  });

  it("keeps a record that stands twice in one part apart by its place", () => {
    const twice = buildNumberSourceIndex([storedRecord({ id: "rec.twice", source: "香港 05.12.05.20.33", shu: 5 })]);
    expect(numberDetail(twice, { kind: "hk", role: "flat", number: 5 }).sources.map((item) => item.key)).toEqual(["rec.twice:1", "rec.twice:3"]);
  });

  it("has no sources for a number nobody stands under", () => {
    expect(numberDetail(index, { kind: "fc", role: "flat", number: 3 })).toEqual({ kindLabel: "福术", roleLabel: "平码", numberText: "03", sources: [] });
  });
});

describe("cellIndexAfterKey", () => {
  it.each([
    ["ArrowRight", 3, 4],
    ["ArrowLeft", 3, 2],
    ["ArrowDown", 3, 10],
    ["ArrowUp", 10, 3],
    ["ArrowUp", 3, 3],
    ["ArrowDown", 45, 45],
    ["ArrowRight", 48, 48],
    ["ArrowLeft", 0, 0],
    ["Home", 20, 0],
    ["End", 20, 48],
    ["Enter", 20, undefined],
  ] as const)("%s from cell %i of 49 goes to %s", (key, from, expected) => {
    expect(cellIndexAfterKey(key, from, 49, 7)).toBe(expected);
  });
});
