import { describe, expect, it } from "vitest";
import { numberBoxText } from "./numberBoxText";

describe("numberBoxText", () => {
  it.each([
    ["", ""],
    ["7", "7"],
    ["07", "07"],
    ["123", "12"],
    ["a1b2c3", "12"],
    [" 4 9 ", "49"],
    ["１２", "12"],
    ["３a", "3"],
    ["-5", "5"],
    ["1.5", "15"],
    ["七八", ""],
    ["٣٤", ""],
    ["𝟙2", "2"],
  ])("%j keeps %j", (typed, kept) => {
    expect(numberBoxText(typed)).toBe(kept);
  });
});
