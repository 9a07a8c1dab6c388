import fc from "fast-check";
import { describe, expect, it } from "vitest";
import type { Record } from "../data/record";
import { storedRecord } from "../../tests/fixtures/records";
import { compareRecords } from "../data/recordOrder";
import { groupSearchHits, keywordTier, searchRecords, type SearchHit } from "./search";
import { searchKeywords } from "./searchKeywords";

describe("searchKeywords", () => {
  it.each([
    ["splits at runs of spaces", "05  鸟", ["05", "鸟"]],
    ["trims both ends", "  飞走\t", ["飞走"]],
    ["splits at the ideographic space", "飞走\u3000鸟", ["飞走", "鸟"]],
    ["splits at the no-break space and line ends", "a\u00a0b\nc\u2028d", ["a", "b", "c", "d"]],
    ["gives nothing for spaces only", " \u3000 ", []],
    ["gives nothing for the empty query", "", []],
  ])("%s", (_name, query, keywords) => {
    expect(searchKeywords(query)).toEqual(keywords);
  });
});

describe("keywordTier", () => {
  it.each<[string, string, number, string, number | undefined]>([
    ["a number equal to the record's number", "05", 5, "两只鸟", 1],
    ["a number in the text", "05", 6, "第05号楼", 2],
    ["a number in the unpadded digits of the record's number", "1", 21, "两只鸟", 3],
    ["a number at the end of 100", "00", 100, "两只鸟", 3],
    ["05 is not inside the unpadded 50", "05", 50, "两只鸟", undefined],
    ["a number never matches by scattered digits", "12", 3, "1只鸟飞向2位", undefined],
    ["a number matched by the number wins over the text", "1", 1, "1只鸟", 1],
    ["a text keyword whole in the text", "飞走", 0, "鸟飞走了", 2],
    ["a text keyword by scattered characters", "飞走", 0, "走到跟前飞来", 4],
    ["a text keyword with a character missing", "飞走", 0, "飞来", undefined],
    ["a repeated character matches where it stands once", "鸟鸟", 0, "一只鸟", 4],
    ["comparison is case-sensitive", "Ab", 0, "ab", undefined],
    ["a full-width digit is text, not a number", "５", 5, "两只鸟", undefined],
    ["a character outside the BMP matches whole", "𠀋", 0, "有𠀋字", 2],
  ])("%s", (_name, keyword, shu, content, tier) => {
    expect(keywordTier(keyword, storedRecord({ shu, content }))).toBe(tier);
  });
});

describe("searchRecords", () => {
  const records = [
    storedRecord({ id: "rec.5", shu: 5, content: "白鹭飞过" }),
    storedRecord({ id: "rec.50", shu: 50, content: "两只鸟" }),
    storedRecord({ id: "rec.1", shu: 1, content: "一只鸟" }),
    storedRecord({ id: "rec.10", shu: 10, content: "八哥" }),
    storedRecord({ id: "rec.21", shu: 21, content: "八哥" }),
    storedRecord({ id: "rec.100", shu: 100, content: "八哥" }),
    storedRecord({ id: "rec.text1", shu: 30, content: "飞向1位" }),
    storedRecord({ id: "rec.bird5", shu: 5, content: "飞来一只鸟" }),
    storedRecord({ id: "rec.scattered", shu: 7, content: "走到跟前，飞来一只鸟" }),
    storedRecord({ id: "rec.whole", shu: 8, content: "鸟飞走了" }),
    storedRecord({ id: "rec.deleted", shu: 5, content: "飞走的鸟", deleted_at: "2026-01-02T00:00:00.000Z" }),
  ];
  const found = (query: string) => searchRecords(records, query).map((hit) => `${hit.row.id}:${hit.tier}`);

  it.each([
    ["05 finds the record numbered 5, not the one numbered 50", "05", ["rec.5:1", "rec.bird5:1"]],
    ["1 finds its number, then the text, then the digits", "1", ["rec.1:1", "rec.text1:2", "rec.10:3", "rec.100:3", "rec.21:3"]],
    ["two keywords must both match, the worse tier counts", "飞走 鸟", ["rec.whole:2", "rec.scattered:4"]],
    ["鸟 05 ranks a 鸟 record numbered 5 in tier 2", "鸟 05", ["rec.bird5:2"]],
    ["a number matching nothing finds nothing", "12", []],
    ["a query of spaces finds nothing", " \u3000 ", []],
  ])("%s", (_name, query, hits) => {
    expect(found(query)).toEqual(hits);
  });

  it("orders a tier latest first by occurred_at, else created_at, then by id", () => {
    const hits = searchRecords(
      [
        storedRecord({ id: "rec.b", shu: 3, occurred_at: "2026-02-01T12:00:00.000Z" }),
        storedRecord({ id: "rec.a", shu: 3, occurred_at: "2026-02-01T12:00:00.000Z" }),
        storedRecord({ id: "rec.created", shu: 3, occurred_at: null, created_at: "2026-03-01T00:00:00.000Z" }),
        storedRecord({ id: "rec.old", shu: 3, occurred_at: "2025-12-31T12:00:00.000Z" }),
      ],
      "3",
    );
    expect(hits.map((hit) => hit.row.id)).toEqual(["rec.created", "rec.a", "rec.b", "rec.old"]);
  });

  describe("properties", () => {
    const record = fc.record({
      id: fc.constantFrom("rec.a", "rec.b", "rec.c"),
      shu: fc.integer({ min: 0, max: 100 }),
      content: fc.string({ unit: fc.constantFrom("鸟", "飞", "走", "1", "0", "5", " "), minLength: 1, maxLength: 8 }),
      occurred_at: fc.constantFrom(null, "2026-01-01T12:00:00.000Z", "2026-02-01T12:00:00.000Z"),
      deleted_at: fc.constantFrom(null, undefined, "2026-03-01T00:00:00.000Z"),
    });
    const records = fc.array(
      record.map((fields): Record => storedRecord(fields)),
      { maxLength: 12 },
    );
    const query = fc.array(fc.constantFrom("鸟", "飞走", "走鸟", "1", "05", "10", "0", "\u3000", " "), { maxLength: 4 }).map((parts) => parts.join(" "));

    it("never returns a tombstone, and gives each hit its worst keyword tier", () => {
      fc.assert(
        fc.property(records, query, (rows, text) => {
          const keywords = searchKeywords(text);
          const hits = searchRecords(rows, text);
          for (const hit of hits) {
            expect(hit.row.deleted_at ?? null).toBeNull();
            const tiers = keywords.map((keyword) => keywordTier(keyword, hit.row));
            expect(tiers).not.toContain(undefined);
            expect(hit.tier).toBe(Math.max(...(tiers as number[])));
          }
          const missed = rows.filter((row) => !hits.some((hit) => hit.row === row));
          for (const row of missed) {
            const live = row.deleted_at == null;
            const matches = keywords.length > 0 && keywords.every((keyword) => keywordTier(keyword, row) !== undefined);
            expect(live && matches).toBe(false);
          }
          expect(hits.map((hit) => hit.tier)).toEqual(hits.map((hit) => hit.tier).sort());
        }),
      );
    });

    it("orders the hits of records in any order as the full comparison does, and those of records in list order as a stable sort by tier", () => {
      const fullOrder = (hits: SearchHit[]) => [...hits].sort((a, b) => a.tier - b.tier || compareRecords(a.row, b.row));
      fc.assert(
        fc.property(records, query, (rows, text) => {
          const hits = searchRecords(rows, text);
          expect(hits).toEqual(fullOrder(hits));
          const listed = [...rows].sort(compareRecords);
          const listedHits = searchRecords(listed, text);
          expect(listedHits).toEqual(fullOrder(listedHits));
          const byTierAlone = listed.flatMap((row) => hits.filter((hit) => hit.row === row)).sort((a, b) => a.tier - b.tier);
          expect(listedHits).toEqual(byTierAlone);
        }),
      );
    });
  });
});

describe("groupSearchHits", () => {
  const hit = (id: string, tier: 1 | 2 | 3 | 4) => ({ row: storedRecord({ id }), tier });
  const hits = [hit("a", 1), hit("b", 2), hit("c", 2), hit("d", 3), hit("e", 3), hit("f", 4)];
  const groups = (limit: number) => groupSearchHits(hits, limit).map((group) => `${group.tier} ${group.count}: ${group.hits.map((h) => h.row.id).join("")}`);

  it.each([
    ["shows every tier within the limit", 10, ["1 1: a", "2 2: bc", "3 2: de", "4 1: f"]],
    ["counts the hits the limit hides", 4, ["1 1: a", "2 2: bc", "3 2: d"]],
    ["shows nothing at limit 0", 0, []],
  ])("%s", (_name, limit, expected) => {
    expect(groups(limit)).toEqual(expected);
  });

  it("labels the groups with the tier headings", () => {
    expect(groupSearchHits(hits, 10).map((group) => group.label)).toEqual([
      "术（数）正好是这个数",
      "正文里有这串字",
      "术（数）的某一位含这个数",
      "相关的（每个字都出现）",
    ]);
  });
});
