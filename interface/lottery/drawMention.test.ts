import fc from "fast-check";
import { describe, expect, it } from "vitest";
import { scanAliases } from "./aliases";
import { mentionRole, parseDrawMention } from "./drawMention";
import type { DrawMention } from "./drawMention";

const filler = (count: number) => "。".repeat(count);

/** A case: its name, the source text, the record's number, and the fields expected (undefined: no mention). */
type MentionCase = [string, string, number, Partial<DrawMention> | undefined];

function expectMention(text: string, shu: number, expected: Partial<DrawMention> | undefined): void {
  const mention = parseDrawMention(text, shu);
  if (expected === undefined) expect(mention).toBeUndefined();
  else expect(mention).toMatchObject(expected);
}

describe("scanAliases", () => {
  it.each([
    ["澳门 is one alias, its 门 not found again", "澳门", ["澳门"]],
    ["福彩 is found as 福", "福彩", ["福"]],
    ["the 乐 inside 大乐透 is never an alias of its own", "大乐透", ["大乐透"]],
    ["a lone 门 names 澳术", "出门", ["门"]],
    ["scanning resumes after each match", "香港澳福术乐", ["香港", "澳", "福术", "乐"]],
    ["text without aliases gives none", "白鹭飞过", []],
  ])("%s", (_name, text, aliases) => {
    expect(scanAliases(text).map((match) => match.alias)).toEqual(aliases);
  });

  it("reports start and end positions", () => {
    expect(scanAliases("看大乐透")).toEqual([{ alias: "大乐透", label: "体术", start: 1, end: 4 }]);
  });
});

describe("parseDrawMention, single number", () => {
  it("reads 澳门特码 07 as a 澳术 special hit", () => {
    expect(parseDrawMention("澳门特码 07", 7)).toEqual({
      type: "澳术",
      draw: "澳术特码 07",
      numbers: [7],
      front: [],
      back: [7],
      hitIndex: 0,
      role: "special",
    });
  });

  it("reads 平码 as a flat mention", () => {
    expect(parseDrawMention("香港平码 12", 3)).toEqual({
      type: "香术",
      draw: "香术平码 12",
      numbers: [12],
      front: [12],
      back: [],
      hitIndex: null,
      role: "flat",
    });
  });

  it.each<MentionCase>([
    ["another own number is no hit", "澳门特码 07", 8, { draw: "澳术特码 07", hitIndex: null }],
    ["特数 is shown as 特码", "澳门特数 07", 7, { draw: "澳术特码 07", role: "special" }],
    ["特别号 is a special mention", "大乐透特别号 09", 9, { type: "体术", draw: "体术特码 09", hitIndex: 0 }],
    ["a number above 49 gives nothing", "香港平码 50", 50, undefined],
    ["49 is the last number", "香港平码 49", 49, { draw: "香术平码 49" }],
    ["zero gives nothing", "香港平码 00", 0, undefined],
    ["the bound is 49 for 福术 too", "福彩平码 40", 40, { type: "福术", front: [40], hitIndex: 0 }],
    ["one digit is enough", "体术特码 9", 9, { draw: "体术特码 09" }],
    ["digits are taken greedily, up to two", "香港特码 123", 12, { numbers: [12], hitIndex: 0 }],
    ["white space may stand before the digits", "香港特码\u3000 07", 7, { numbers: [7] }],
    ["a keyword without digits gives nothing", "澳门特码", 7, undefined],
    ["a digitless keyword takes its number from a later one", "香港平码，特码 12", 12, { role: "flat", front: [12] }],
    ["a lone 门 names 澳术", "门特码 07", 7, { type: "澳术" }],
    ["a lone 乐 names 体术", "乐特码 07", 7, { type: "体术" }],
    ["an alias after the keyword counts", "特码 07 香港", 7, { type: "香术" }],
    ["the nearest alias wins", `香港${filler(8)}澳门特码 07`, 7, { type: "澳术" }],
    ["on equal distance the earlier alias wins", "澳，特码香特码 07", 7, { type: "澳术", numbers: [7] }],
    ["an alias 16 characters before the keyword counts", `澳门${filler(14)}平码 12`, 12, { type: "澳术" }],
    ["an alias 17 characters before the keyword does not", `澳门${filler(15)}平码 12`, 12, undefined],
    ["an alias 20 characters before the keyword does not", `澳门${filler(18)}平码 12`, 12, undefined],
    ["no alias at all gives nothing", "特码 07", 7, undefined],
  ])("%s", (_name, text, shu, expected) => expectMention(text, shu, expected));
});

describe("parseDrawMention, sequence", () => {
  it("reads a 大乐透 draw with two back numbers", () => {
    const mention = parseDrawMention("大乐透 03.11.19.25.31.05.09", 5);
    expect(mention).toEqual({
      type: "体术",
      draw: "03.11.19.25.31.05.09",
      numbers: [3, 11, 19, 25, 31, 5, 9],
      front: [3, 11, 19, 25, 31],
      back: [5, 9],
      hitIndex: 5,
      role: null,
    });
    expect(mentionRole(mention)).toBe("special");
  });

  it.each<MentionCase>([
    ["other kinds keep one back number", "福彩 3.12.15.20.26.31.16", 16, { type: "福术", front: [3, 12, 15, 20, 26, 31], back: [16], hitIndex: 6 }],
    ["three numbers give nothing", "澳门 1.2.3", 1, undefined],
    ["four numbers are enough", "澳门 1.2.3.4", 9, { front: [1, 2, 3], back: [4], hitIndex: null }],
    ["full-width stops parse like ASCII ones", "香港 01．02．03．04", 4, { draw: "01．02．03．04", numbers: [1, 2, 3, 4] }],
    ["white space is removed from the draw", "香港 01. 02. 03. 04", 2, { draw: "01.02.03.04", hitIndex: 1 }],
    ["repeated stops are one separator", "香港 1..2.3.4", 2, { draw: "1..2.3.4", numbers: [1, 2, 3, 4] }],
    ["the match is not bounded by the digits around it", "香港 123.45.6.7", 23, { draw: "23.45.6.7", hitIndex: 0 }],
    ["the first occurrence of the own number is the hit", "香港 7.7.8.9", 7, { hitIndex: 0 }],
    ["an alias after the sequence counts", "01.02.03.04 香港", 1, { type: "香术" }],
    ["the nearest alias wins", "澳门  1.2.3.4 香港", 1, { type: "香术" }],
    ["on equal gaps the earlier alias wins", "澳门 1.2.3.4 香港", 1, { type: "澳术" }],
    ["大乐透 wins over a nearer alias", "香港 1.2.3.4.5.6.7 ，大乐透", 1, { type: "体术", back: [6, 7] }],
    ["大乐透 40 characters before still names the kind", `大乐透${filler(40)}1.2.3.4`, 1, { type: "体术" }],
    ["大乐透 60 characters before still names the kind", `大乐透${filler(60)}1.2.3.4`, 1, { type: "体术" }],
    ["大乐透 61 characters before does not", `大乐透${filler(61)}1.2.3.4`, 1, undefined],
    ["澳门 16 characters before names the kind", `澳门${filler(16)}1.2.3.4`, 1, { type: "澳术" }],
    ["澳门 17 characters before does not", `澳门${filler(17)}1.2.3.4`, 1, undefined],
    ["a sequence without an alias gives nothing", "01.02.03.04.05", 1, undefined],
    ["a keyword rules out the sequence form", "香港 1.2.3.4 特码", 1, undefined],
    ["an empty text gives nothing", "", 0, undefined],
  ])("%s", (_name, text, shu, expected) => expectMention(text, shu, expected));

  it("gives nothing for a missing source", () => {
    expect(parseDrawMention(null, 1)).toBeUndefined();
    expect(parseDrawMention(undefined, 1)).toBeUndefined();
  });
});

describe("parseDrawMention, the same text again", () => {
  it("gives each record its own hit, whatever was read of the text before", () => {
    const text = "大乐透 03.11.19.25.31.05.09";
    expect([5, 3, 40, 9, 5].map((shu) => parseDrawMention(text, shu)?.hitIndex)).toEqual([5, 0, null, 6, 5]);
    expect(["澳门特码 07", "澳门特码 07"].map((source, index) => parseDrawMention(source, index === 0 ? 7 : 8)?.hitIndex)).toEqual([0, null]);
  });

  it("shares number lists that cannot be changed, so no record's change reaches another's", () => {
    const first = parseDrawMention("香港 1.2.3.4", 1);
    const second = parseDrawMention("香港 1.2.3.4", 2);
    expect(first).not.toBe(second);
    expect(() => (first?.numbers as number[]).push(5)).toThrow(TypeError);
    expect(second?.numbers).toEqual([1, 2, 3, 4]);
  });
});

describe("parseDrawMention, the 120-character window", () => {
  it.each<MentionCase>([
    ["a keyword beyond the window is ignored", `${filler(120)}香港特码 07`, 7, undefined],
    ["digits that end at character 120 count", `${filler(113)}香港特码 07`, 7, { numbers: [7] }],
    ["digits beyond the window are ignored", `${filler(115)}香港特码 07`, 7, undefined],
    ["an alias beyond the window is ignored", `特码 07${filler(113)}香港`, 7, undefined],
    ["a sequence is cut at the window", `${filler(110)}香港 1.2.3.4.5`, 4, { numbers: [1, 2, 3, 4], hitIndex: 3 }],
    ["a sequence cut below four numbers gives nothing", `${filler(112)}香港 1.2.3.4.5`, 4, undefined],
    ["characters outside the BMP count once", `${"𠀋".repeat(113)}香港特码 07`, 7, { numbers: [7] }],
    ["characters outside the BMP count in the window", `${"𠀋".repeat(115)}香港特码 07`, 7, undefined],
  ])("%s", (_name, text, shu, expected) => expectMention(text, shu, expected));
});

describe("mentionRole", () => {
  it.each([
    ["a single mention gives its own role, hit or not", parseDrawMention("香港平码 12", 3), "flat"],
    ["a hit in the front zone is flat", parseDrawMention("大乐透 03.11.19.25.31.05.09", 11), "flat"],
    ["a hit in the back zone is special", parseDrawMention("大乐透 03.11.19.25.31.05.09", 9), "special"],
    ["a sequence without a hit has no role", parseDrawMention("大乐透 03.11.19.25.31.05.09", 4), undefined],
    ["no mention has no role", undefined, undefined],
  ])("%s", (_name, mention, role) => {
    expect(mentionRole(mention)).toBe(role);
  });
});

describe("parseDrawMention, properties", () => {
  const aliases = ["澳术", "香术", "福术", "体术", "大乐透", "澳门", "香港", "福彩", "澳", "福", "门", "香", "乐"];
  const keywords = ["特码", "特数", "特别号", "平码"];
  const others = ["0", "1", "5", "7", "9", "49", "50", ".", "．", " ", "\u3000", "\n", "鸟", "飞向", "。", "𠀋", "\uD800"];
  const joined = (pieces: string[], maxLength = 90) => fc.array(fc.constantFrom(...pieces), { maxLength }).map((parts) => parts.join(""));
  // Random pieces rarely line up into a dotted sequence, so drawn sequences are also built on purpose.
  const sequence = fc
    .tuple(fc.array(fc.integer({ min: 0, max: 120 }), { minLength: 1, maxLength: 8 }), fc.constantFrom(".", "．", ". ", ".."))
    .map(([numbers, stop]) => numbers.map((number) => String(number).padStart(2, "0")).join(stop));
  const sourceText = fc.oneof(
    joined([...aliases, ...keywords, ...others]),
    fc
      .tuple(joined(others, 40), fc.constantFrom(...aliases), joined([" ", "。", "鸟"], 20), sequence, joined([...aliases, ...others], 40))
      .map((parts) => parts.join("")),
  );
  const shu = fc.integer({ min: 0, max: 100 });
  /** The text cut or padded to exactly 120 characters. */
  const window = (text: string) => {
    const characters = Array.from(text).slice(0, 120);
    return characters.join("") + filler(120 - characters.length);
  };

  it("never throws and never reads past the window", () => {
    fc.assert(
      fc.property(sourceText, sourceText, shu, (text, tail, own) => {
        expect(parseDrawMention(window(text) + tail, own)).toEqual(parseDrawMention(window(text), own));
      }),
    );
  });

  it("reads a 10 MB source text only within its window", () => {
    const tail = "香术特码 07 澳术 01.02.03.04.05.06.07 ".repeat(230_000); // about 10 MB as UTF-8
    fc.assert(
      fc.property(sourceText, shu, (text, own) => {
        expect(parseDrawMention(window(text) + tail, own)).toEqual(parseDrawMention(window(text), own));
      }),
      { numRuns: 20 },
    );
  });

  it("gives well-formed mentions", () => {
    fc.assert(
      fc.property(sourceText, shu, (text, own) => {
        const mention = parseDrawMention(text, own);
        if (!mention) return;
        expect(mention.numbers).toEqual([...mention.front, ...mention.back]);
        expect(mention.hitIndex).toBe(mention.numbers.includes(own) ? mention.numbers.indexOf(own) : null);
        if (mention.role) {
          expect(mention.numbers).toHaveLength(1);
          expect(mention.numbers[0]).toBeGreaterThanOrEqual(1);
          expect(mention.numbers[0]).toBeLessThanOrEqual(49);
        } else {
          expect(mention.numbers.length).toBeGreaterThanOrEqual(4);
          expect(mention.back).toHaveLength(mention.type === "体术" ? 2 : 1);
          for (const number of mention.numbers) expect(number).toBeLessThanOrEqual(99);
        }
      }),
    );
  });

  it("reads its own output back as the same mention", () => {
    fc.assert(
      fc.property(sourceText, shu, (text, own) => {
        const mention = parseDrawMention(text, own);
        if (!mention) return;
        // A sequence's draw text holds no kind name, so it is read back after its label.
        const shown = mention.role ? mention.draw : `${mention.type} ${mention.draw}`;
        expect(parseDrawMention(shown, own)).toEqual(mention);
      }),
    );
  });
});
