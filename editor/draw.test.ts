import { describe, expect, test } from "vitest";
import { drawBlock } from "./draw";

describe("the draw block of a source", () => {
  test("体术 dotted sequence with number 9: the last two are the back part, place 7", () => {
    expect(drawBlock("体术 03.07.12.21.33.05.09", 9)).toEqual({
      kind: "体术",
      front: [3, 7, 12, 21, 33],
      back: [5, 9],
      line: "本条术号 09 的号码排序第 7 位",
    });
  });

  test("澳门特码 07 with number 8: one number under 澳术, not a hit", () => {
    expect(drawBlock("澳门特码 07", 8)).toEqual({ kind: "澳术", front: [7], back: [], line: "本条术号 08 不在中奖号码内" });
  });

  test.each([
    ["香港平码 12", 12, "香术", "本条术号 12 的平码"],
    ["福 特别号07", 7, "福术", "本条术号 07 的特码"],
    ["平码在前，澳特数 5", 5, "澳术", "本条术号 05 的平码"],
    ["香术12 澳术特码 33", 33, "澳术", "本条术号 33 的特码"],
  ])("role form %j (number %i) → %s, %j", (source, shu, kind, line) => {
    expect(drawBlock(source, shu)).toMatchObject({ kind, line });
  });

  test.each([
    ["澳门 12.30.41", 12, "three numbers"],
    ["澳门特码", 7, "a role word without a number"],
    ["特码 07", 7, "no kind word near the role word"],
    [`特码 07${"，".repeat(20)}澳门`, 7, "the kind word too far"],
    ["12.30.41.05.06", 5, "no kind word near the run"],
    ["", 5, "an empty source"],
    ["澳门 2026.10.24", 10, "a date is no run of one- or two-digit numbers"],
  ])("%j gives no block (%s)", (source, shu) => expect(drawBlock(source, shu)).toBeNull());

  test.each([
    ["香术 01．02．03．04．05．06. 07", 7, "香术", [1, 2, 3, 4, 5, 6], [7], "本条术号 07 的号码排序第 7 位"],
    ["澳 01.02.03.04 体术", 4, "体术", [1, 2], [3, 4], "本条术号 04 的号码排序第 4 位"],
    ["香 01.02.03.04 福", 9, "香术", [1, 2, 3], [4], "本条术号 09 不在中奖号码内"],
    [`大乐透${"。".repeat(40)}01.02.03.04.05 澳`, 5, "体术", [1, 2, 3], [4, 5], "本条术号 05 的号码排序第 5 位"],
    ["01.05.05.09 香港", 5, "香术", [1, 5, 5], [9], "本条术号 05 的号码排序第 2 位"],
  ])("sequence %j (number %i) → %s", (source, shu, kind, front, back, line) => {
    expect(drawBlock(source, shu)).toEqual({ kind, front, back, line });
  });

  test("only the first 120 characters are read", () => {
    expect(drawBlock(`${"x".repeat(118)}澳门特码 07`, 7)).toBeNull();
    expect(drawBlock(`${"x".repeat(110)}澳门特码 07`, 7)).not.toBeNull();
  });
});
