import { describe, expect, it } from "vitest";
import { buildNumberSourceIndex, findNumberSourceEntry } from "./numberSources";
import { storedRecord } from "../../tests/fixtures/records";

const summary = (index: ReturnType<typeof buildNumberSourceIndex>) =>
  index.map((entry) => `${entry.type} ${entry.role} ${entry.number}: ${entry.sources.map((s) => `${s.row.id}@${s.position}`).join(" ")}`);

describe("buildNumberSourceIndex", () => {
  it("lists a record under its own number only, and no deleted record", () => {
    const index = buildNumberSourceIndex([
      storedRecord({ id: "rec.hit", source: "香港特码 07", shu: 7 }),
      storedRecord({ id: "rec.miss", source: "香港特码 07", shu: 8 }),
      storedRecord({ id: "rec.deleted", source: "香港特码 07", shu: 7, deleted_at: "2026-01-02T00:00:00.000Z" }),
      storedRecord({ id: "rec.plain", source: null, shu: 7 }),
    ]);
    expect(summary(index)).toEqual(["hk special 7: rec.hit@1"]);
  });

  it("walks front under flat and back under special, with 1-based positions", () => {
    const index = buildNumberSourceIndex([
      storedRecord({ id: "rec.front", source: "大乐透 03.11.19.25.31.05.09", shu: 11 }),
      storedRecord({ id: "rec.back", source: "大乐透 03.11.19.25.31.05.09", shu: 9 }),
    ]);
    expect(summary(index)).toEqual(["dlt flat 11: rec.front@2", "dlt special 9: rec.back@2"]);
  });

  it("lists a record twice when its number occurs twice in one part", () => {
    const index = buildNumberSourceIndex([storedRecord({ id: "rec.twice", source: "香港 05.12.05.20.33", shu: 5 })]);
    expect(summary(index)).toEqual(["hk flat 5: rec.twice@1 rec.twice@3"]);
  });

  it("orders entries by kind key, role and number, and sources latest first", () => {
    const index = buildNumberSourceIndex([
      storedRecord({ id: "rec.hk", source: "香港平码 03", shu: 3, occurred_at: "2026-01-05T12:00:00.000Z" }),
      storedRecord({ id: "rec.fc", source: "福彩平码 03", shu: 3 }),
      storedRecord({ id: "rec.dlt-special", source: "体术特码 02", shu: 2 }),
      storedRecord({ id: "rec.dlt-flat-10", source: "体术平码 10", shu: 10 }),
      storedRecord({ id: "rec.dlt-flat-9", source: "体术平码 09", shu: 9 }),
      storedRecord({ id: "rec.aomen", source: "澳门平码 40", shu: 40 }),
      storedRecord({ id: "rec.hk-untimed", source: "香港平码 03", shu: 3, occurred_at: null }),
      storedRecord({ id: "rec.hk-later", source: "香港平码 03", shu: 3, occurred_at: "2026-02-01T12:00:00.000Z" }),
    ]);
    expect(summary(index)).toEqual([
      "aomen flat 40: rec.aomen@1",
      "dlt flat 9: rec.dlt-flat-9@1",
      "dlt flat 10: rec.dlt-flat-10@1",
      "dlt special 2: rec.dlt-special@1",
      "fc flat 3: rec.fc@1",
      "hk flat 3: rec.hk-later@1 rec.hk@1 rec.hk-untimed@1",
    ]);
  });
});

describe("findNumberSourceEntry", () => {
  const index = buildNumberSourceIndex([storedRecord({ id: "rec.hit", source: "香港特码 07", shu: 7 })]);

  it.each([
    ["finds the entry of its kind, role and number", "hk", "special", 7, 1],
    ["another role has no entry", "hk", "flat", 7, undefined],
    ["another kind has no entry", "aomen", "special", 7, undefined],
    ["another number has no entry", "hk", "special", 8, undefined],
  ] as const)("%s", (_name, kind, role, number, count) => {
    expect(findNumberSourceEntry(index, kind, role, number)?.sources.length).toBe(count);
  });
});
