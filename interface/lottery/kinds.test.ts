import { describe, expect, it } from "vitest";
import { kindKeyFor, kindNumberInk, lotteryKinds, numberRange } from "./kinds";
import { twoDigits } from "./twoDigits";

describe("twoDigits", () => {
  it.each([
    [0, "00"],
    [7, "07"],
    [49, "49"],
    [100, "100"],
  ])("shows %i as %s", (value, text) => {
    expect(twoDigits(value)).toBe(text);
  });
});

describe("kindKeyFor", () => {
  it.each([
    ["aomen", "aomen"],
    ["澳术", "aomen"],
    ["澳门", "aomen"],
    ["hk", "hk"],
    ["香术", "hk"],
    ["香港", "hk"],
    ["fc", "fc"],
    ["福术", "fc"],
    ["福彩", "fc"],
    ["dlt", "dlt"],
    ["体术", "dlt"],
    ["大乐透", "dlt"],
    ["澳", undefined],
    ["乐", undefined],
    ["HK", undefined],
    ["", undefined],
    ["toString", undefined],
  ])("resolves %j to %j", (name, key) => {
    expect(kindKeyFor(name)).toBe(key);
  });
});

describe("lottery kinds", () => {
  it("are offered in their fixed order", () => {
    expect(lotteryKinds.map((kind) => kind.key)).toEqual(["aomen", "hk", "fc", "dlt"]);
  });

  it.each([
    ["aomen", "flat", 49],
    ["fc", "flat", 33],
    ["fc", "special", 16],
    ["dlt", "flat", 35],
    ["dlt", "special", 12],
  ] as const)("numberRange(%s, %s) runs from 1 to %i", (kind, role, max) => {
    const range = numberRange(kind, role);
    expect(range).toHaveLength(max);
    expect(range[0]).toBe(1);
    expect(range.at(-1)).toBe(max);
  });

  it.each([
    ["fc", "shouhui", "#8a6200"],
    ["fc", "jin", "#f5c518"],
    ["fc", "pu", "#f5c518"],
    ["hk", "shouhui", "#0b7a4b"],
  ] as const)("number text of %s under theme %s is %s", (kind, theme, ink) => {
    expect(kindNumberInk(kind, theme)).toBe(ink);
  });
});
