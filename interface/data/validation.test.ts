import { describe, expect, it } from "vitest";
import fc from "fast-check";
import { codePointLength, contentProblem, parseShu, shuProblem } from "./validation";

describe("contentProblem", () => {
  const astral = "𠀀"; // one code point, two UTF-16 units
  it.each([
    ["empty text", "", "empty"],
    ["white space only", " \n\t ", "empty"],
    ["one character", "鸟", null],
    ["500 characters", "鸟".repeat(500), null],
    ["501 characters", "鸟".repeat(501), "too-long"],
    ["500 astral characters", astral.repeat(500), null],
    ["501 astral characters", astral.repeat(501), "too-long"],
    ["500 characters with surrounding spaces", `  ${"鸟".repeat(500)}  `, null],
  ])("%s", (_name, text, expected) => {
    expect(contentProblem(text)).toBe(expected);
  });

  it("counts code points, not UTF-16 units", () => {
    expect(codePointLength("𠀀a")).toBe(2);
  });
});

describe("shuProblem", () => {
  it.each([
    [0, null],
    [100, null],
    [57, null],
    [-1, "out-of-range"],
    [101, "out-of-range"],
    [100.5, "not-integer"],
    [Number.NaN, "not-integer"],
    ["12", "not-integer"],
    [null, "not-integer"],
  ])("%s gives %s", (value, expected) => {
    expect(shuProblem(value)).toBe(expected);
  });
});

describe("parseShu", () => {
  it.each([
    ["+7", 7],
    [" 7 ", 7],
    ["7.0", 7],
    ["007", 7],
    ["100", 100],
    ["-0", 0],
    [42, 42],
    ["7.5", null],
    ["101", null],
    ["", null],
    ["1e1", null],
    ["12.", null],
    [".5", null],
    ["-1", null],
    [7.5, null],
    [Number.POSITIVE_INFINITY, null],
    [null, null],
    [true, null],
  ])("%j gives %j", (value, expected) => {
    expect(parseShu(value)).toBe(expected);
  });

  it("answers only integers 0–100 and reads every such integer's text back", () => {
    fc.assert(
      fc.property(fc.string(), (text) => {
        const parsed = parseShu(text);
        return parsed === null || (Number.isInteger(parsed) && parsed >= 0 && parsed <= 100);
      }),
    );
    fc.assert(fc.property(fc.integer({ min: 0, max: 100 }), (number) => parseShu(String(number)) === number));
  });
});
