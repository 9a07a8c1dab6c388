import fc from "fast-check";
import { describe, expect, it } from "vitest";
import { highlightSegments, numberKeywordsIn } from "./highlight";
import type { HighlightSegment } from "./highlight";

/** Highlighted pieces between carets: "^07^ 号". */
const carets = (segments: readonly HighlightSegment[]) => segments.map((s) => (s.hit ? `^${s.text}^` : s.text)).join("");

describe("highlightSegments", () => {
  it.each([
    ["marks a keyword", "05 鸟", "05", "^05^ 鸟"],
    ["marks every occurrence", "鸟飞鸟", "鸟", "^鸟^飞^鸟^"],
    ["occurrences do not overlap", "哈哈哈", "哈哈", "^哈哈^哈"],
    ["marks every character of a keyword that is not there whole", "飞来一只鸟，走了", "飞走", "^飞^来一只鸟，^走^了"],
    ["a keyword there whole is not marked by characters", "飞走，飞来", "飞走", "^飞走^，飞来"],
    ["a number that does not occur marks nothing", "1只鸟飞向2位", "12", "1只鸟飞向2位"],
    ["touching ranges merge into one", "飞走鸟", "飞走 鸟", "^飞走鸟^"],
    ["overlapping ranges merge into one", "飞走了", "飞走 走了", "^飞走了^"],
    ["keywords mark independently", "鸟05", "05 鸟 0", "^鸟05^"],
    ["a query of spaces leaves the text plain", "05 鸟", " \u3000 ", "05 鸟"],
    ["a query that matches nothing leaves the text plain", "两只鸟", "猫", "两只鸟"],
    ["the ideographic space separates keywords", "飞来鸟", "飞\u3000鸟", "^飞^来^鸟^"],
    ["a character outside the BMP is marked whole", "有𠀋字", "𠀋甲", "有^𠀋^字"],
  ])("%s", (_name, text, query, expected) => {
    expect(carets(highlightSegments(text, query))).toBe(expected);
  });

  it("gives the whole text as one plain segment when nothing matches", () => {
    expect(highlightSegments("两只鸟", "")).toEqual([{ text: "两只鸟", hit: false }]);
  });

  it("gives the text back, in non-empty pieces that alternate", () => {
    const text = fc.string({ unit: fc.constantFrom("哈", "飞", "走", "0", "5", " ", "𠀋") });
    fc.assert(
      fc.property(text, text, (body, query) => {
        const segments = highlightSegments(body, query);
        expect(segments.map((segment) => segment.text).join("")).toBe(body);
        if (body === "") return;
        for (const [index, segment] of segments.entries()) {
          expect(segment.text).not.toBe("");
          if (index > 0) expect(segment.hit).not.toBe(segments[index - 1]?.hit);
        }
      }),
    );
  });
});

describe("numberKeywordsIn", () => {
  it.each([
    ["keeps the number keywords the text holds", "05", "05 鸟 5 7", ["05", "5"]],
    ["lists each keyword once", "05", "5 5", ["5"]],
    ["ignores text keywords", "05", "鸟 飞", []],
    ["05 is not in 50", "50", "05", []],
  ])("%s", (_name, text, query, expected) => {
    expect(numberKeywordsIn(text, query)).toEqual(expected);
  });

  it("marks both digits of 05 for the query 05", () => {
    expect(carets(highlightSegments("05", numberKeywordsIn("05", "05").join(" ")))).toBe("^05^");
  });
});
