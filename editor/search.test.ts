import { describe, expect, test } from "vitest";
import type { Row } from "./rows";
import { highlight, pageOf, searchRows, tierLabel, tierOf } from "./search";

function row(index: number, shu: number, content: string, date = ""): Row {
  return { index, shu, content, date, source: "", derivation: "", tags: [], symbols: [], guas: [] };
}

/** Marked parts in brackets: "[白]色的[鹭]". */
function marks(text: string, query: string): string {
  return highlight(text, query)
    .map((segment) => (segment.marked ? `[${segment.text}]` : segment.text))
    .join("");
}

describe("search tiers", () => {
  test("query 7: number 7, then content holding 7, then numbers whose digits hold 7; one character adds no tier 4", () => {
    const rows = [row(0, 17, "东南"), row(1, 7, "西北"), row(2, 3, "第7只鸟"), row(3, 70, "北"), row(4, 5, "南"), row(5, 27, "七")];
    const hits = searchRows(rows, " 7 ");
    expect(hits.map((hit) => [hit.row.shu, hit.tier])).toEqual([
      [7, 1],
      [3, 2],
      [17, 3],
      [70, 3],
      [27, 3],
    ]);
    expect(hits.map((hit) => tierLabel(hit.tier, " 7 "))).toEqual(["术 = 7", "", "数位含 7", "数位含 7", "数位含 7"]);
  });

  test.each([
    ["白鹭", "河边一只白鹭", 2],
    ["白鹭", "白云下一只鹭", 4],
    ["白鹭", "白云", null],
    ["07", "x", 1],
    ["007", "x", 1],
    ["10", "x", null],
    ["3", "x", null],
    ["78", "8点7分", 4],
  ])("query %j in %j (number 7) → tier %s", (query, content, tier) => {
    expect(tierOf(row(0, 7, content), query)).toBe(tier);
  });

  test("tier 4 is labelled 相关", () => expect(tierLabel(4, "白鹭")).toBe("相关"));

  test("without a query every row shows, newest date first, undated last, ties in document order", () => {
    const rows = [
      row(0, 1, "a", ""),
      row(1, 2, "b", "2026-10-01"),
      row(2, 3, "c", "2026-10-24 08:30"),
      row(3, 4, "d", "2026-10-01"),
      row(4, 5, "e", "2026-10-24"),
    ];
    expect(searchRows(rows, "  ").map((hit) => hit.row.index)).toEqual([2, 4, 1, 3, 0]);
  });

  test("within a tier rows keep the date order", () => {
    const rows = [row(0, 7, "a", "2026-01-01"), row(1, 7, "b", "2026-12-01"), row(2, 7, "c", "")];
    expect(searchRows(rows, "7").map((hit) => hit.row.index)).toEqual([1, 0, 2]);
  });
});

describe("highlighting", () => {
  test.each([
    ["河边一只白鹭，白鹭飞", "白鹭", "河边一只[白鹭]，[白鹭]飞"],
    ["白云下一只鹭", "白鹭", "[白]云下一只[鹭]"],
    ["07", "7", "0[7]"],
    ["17", "07", "1[7]"],
    ["07", "07", "[07]"],
    ["aaa", "aa", "[aa]a"],
    ["<img src=x>", "", "<img src=x>"],
    ["abc", "xyz", "abc"],
  ])("%j with %j → %j", (text, query, expected) => expect(marks(text, query)).toBe(expected));
});

describe("paging", () => {
  const items = Array.from({ length: 101 }, (_, i) => i);
  test.each([
    [1, 1, 50, 0],
    [3, 3, 1, 100],
    [9, 3, 1, 100],
    [0, 1, 50, 0],
  ])("page %i of 101 items → page %i with %i items from %i", (asked, page, count, first) => {
    const shown = pageOf(items, asked);
    expect([shown.page, shown.pages, shown.items.length, shown.items[0]]).toEqual([page, 3, count, first]);
  });

  test("no items still make one page", () => expect(pageOf([], 2)).toEqual({ items: [], page: 1, pages: 1 }));
});
