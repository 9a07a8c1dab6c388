import { afterAll, describe, expect, it } from "vitest";
import type { Record } from "../../../data/record";
import { compareRecords } from "../../../data/recordOrder";
import { storedRecord } from "../../../../tests/fixtures/records";
import { recordChips, recordView } from "./recordView";

const originalZone = process.env.TZ;
afterAll(() => {
  process.env.TZ = originalZone;
});

const view = (record: Record, others: Record[] = []) => recordView(record, [record, ...others].sort(compareRecords), new Map());

describe("the record page's kind line", () => {
  it.each([
    ["a hit single number names its part", "香港特码 07", 7, { kindLabel: "香术", hitLabel: "特码" }, "hk"],
    ["a flat single number", "体术平码 09", 9, { kindLabel: "体术", hitLabel: "平码" }, "dlt"],
    ["a sequence names the place of the hit", "大乐透 03.11.19.25.31.05.09", 5, { kindLabel: "体术", hitLabel: "号码排序第 6 位" }, "dlt"],
    ["a miss", "香术特码 07", 8, { kindLabel: "香术", hitLabel: "不在中奖号码内" }, "hk"],
    ["a sequence miss", "福彩 3.12.15.20.26.31.16", 40, { kindLabel: "福术", hitLabel: "不在中奖号码内" }, "fc"],
  ])("%s", (_, source, shu, lines, kindKey) => {
    const shown = view(storedRecord({ source, shu }));
    expect(shown.mention).toMatchObject(lines);
    expect(shown.kindKey).toBe(kindKey);
  });

  it("a record without a mention has no kind line and no tint", () => {
    expect(view(storedRecord({ source: "窗外两只鸟" }))).toMatchObject({ mention: null, kindKey: null, number: "18" });
    expect(view(storedRecord({ source: null, shu: 100 })).number).toBe("100");
  });
});

describe("the draw line", () => {
  const source = "大乐透 03.11.19.25.31.05.09";
  const own = storedRecord({ id: "rec.own", source, shu: 5 });

  it("lists every number in order with --- before the back part and the own number marked", () => {
    const numbers = view(own)?.mention?.numbers ?? [];
    expect(numbers.map((number) => `${number.backStarts ? "--- " : ""}${number.text}${number.own ? "*" : ""}`)).toEqual([
      "03",
      "11",
      "19",
      "25",
      "31",
      "--- 05*",
      "09",
    ]);
    expect(numbers.every((number) => number.linkId === null)).toBe(true);
  });

  it("a single-number mention has no separator: its front or back is empty", () => {
    expect(view(storedRecord({ source: "香术特码 07", shu: 7 })).mention?.numbers).toEqual([
      { value: 7, text: "07", own: true, linkId: null, backStarts: false },
    ]);
  });

  it("links a number only to records with exactly the same source; the newest in list order wins; the own number never", () => {
    const others = [
      storedRecord({ id: "rec.old19", source, shu: 19, occurred_at: "2026-01-01T12:00:00.000Z" }),
      storedRecord({ id: "rec.new19", source, shu: 19, occurred_at: "2026-02-01T12:00:00.000Z" }),
      storedRecord({ id: "rec.spaced", source: `${source} `, shu: 3 }),
      storedRecord({ id: "rec.deleted", source, shu: 25, deleted_at: "2026-02-02T00:00:00.000Z" }),
      storedRecord({ id: "rec.twin", source, shu: 5 }),
      storedRecord({ id: "rec.nine", source, shu: 9 }),
    ];
    const links = view(own, others).mention?.numbers.map((number) => [number.text, number.linkId]);
    expect(links).toEqual([
      ["03", null],
      ["11", null],
      ["19", "rec.new19"],
      ["25", null],
      ["31", null],
      ["05", null],
      ["09", "rec.nine"],
    ]);
  });

  it("a missed single number links to the record that has it", () => {
    const other = storedRecord({ id: "rec.hit", source: "香术特码 07", shu: 7 });
    expect(view(storedRecord({ source: "香术特码 07", shu: 8 }), [other]).mention?.numbers).toEqual([
      { value: 7, text: "07", own: false, linkId: "rec.hit", backStarts: false },
    ]);
  });
});

describe("the rest of the page", () => {
  it("names tags, symbols and gua, falling back to the id", () => {
    const chips = recordChips(
      { tag_ids: ["tag.1", "tag.gone"], symbol_ids: ["sym.001", "sym.none"], gua_ids: ["ba.qian", "hx.0003", "hx.none"] },
      new Map([["tag.1", "白鹭"]]),
    );
    expect(chips.map((chip) => `${chip.kind}:${chip.text}`)).toEqual([
      "tag:白鹭",
      "tag:tag.gone",
      "symbol:象·天",
      "symbol:象·sym.none",
      "gua:卦·乾",
      "gua:卦·水雷屯",
      "gua:卦·hx.none",
    ]);
  });

  it.each([
    [{ occurred_at: null }, "术（数） · 未记录时间"],
    [{ occurred_at: "2026-03-05T12:00:00.000Z", occurred_precision: "day" }, "术（数） · 2026-03-05 · 记到日"],
    [{ occurred_at: "2026-03-05T01:30:00.000Z", occurred_precision: "minute" }, "术（数） · 2026-03-05 09:30"],
  ] as const)("the time line of %j at UTC+8", (time, line) => {
    process.env.TZ = "Asia/Shanghai";
    const shown = view(storedRecord({ ...time, created_at: "2026-03-04T16:05:00.000Z", derivation: "先天数" }));
    expect(shown).toMatchObject({ timeLine: line, enteredAt: "录入于 2026-03-05 00:05", derivation: "先天数", content: "两只鸟" });
  });
});
