import { describe, expect, it } from "vitest";
import { radioIndexAfterKey } from "./radioKeys";

describe("radioIndexAfterKey", () => {
  it.each<[string, number, number, number | undefined]>([
    ["ArrowRight", 0, 4, 1],
    ["ArrowDown", 2, 4, 3],
    ["ArrowRight", 3, 4, 0],
    ["ArrowLeft", 2, 4, 1],
    ["ArrowUp", 0, 4, 3],
    ["Home", 2, 4, 0],
    ["End", 0, 2, 1],
    ["ArrowRight", 0, 1, 0],
    ["Enter", 1, 4, undefined],
    ["Tab", 1, 4, undefined],
    ["ArrowRight", 0, 0, undefined],
  ])("%s from %i of %i goes to %j", (key, index, count, next) => {
    expect(radioIndexAfterKey(key, index, count)).toBe(next);
  });
});
