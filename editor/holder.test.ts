import { describe, expect, test } from "vitest";
import { displayNameOf, fitHolder, holderName, randomHex12 } from "./holder";

describe("holder ids", () => {
  const random = () => "9b01c2d3e4f5";

  test.each([
    ["小林#3fa2", "小林", "小林#3fa2"],
    ["小林#3fa2", "阿青", "阿青#9b01"],
    ["小林林#3fa2", "小林", "小林#9b01"],
    [null, "访客", "访客#9b01"],
  ])("stored %j with name %j → %j", (stored, name, holder) => expect(fitHolder(stored, name, random)).toBe(holder));

  test("twelve hexadecimal digits come from the cryptographic source, or without one from Math.random", () => {
    const fixed = {
      getRandomValues<T extends ArrayBufferView | null>(bytes: T): T {
        if (bytes) new Uint8Array(bytes.buffer).fill(0xab);
        return bytes;
      },
    };
    expect(randomHex12(fixed)).toBe("abababababab");
    expect(randomHex12(undefined)).toMatch(/^[0-9a-f]{12}$/);
  });

  test.each([
    ["小林#3fa2", "小林"],
    ["#3fa2", "他人"],
    ["a#b#c", "a"],
  ])("%j reads as %j", (holder, name) => expect(holderName(holder)).toBe(name));

  test("an empty name is the guest", () => expect(displayNameOf("  ")).toBe("访客"));
});
