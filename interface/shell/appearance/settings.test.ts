import { describe, expect, it } from "vitest";
import { parseSettings } from "./settings";

describe("parseSettings", () => {
  it.each([
    [null, "shouhui", "normal"],
    ["", "shouhui", "normal"],
    ["not json", "shouhui", "normal"],
    ["null", "shouhui", "normal"],
    ["[]", "shouhui", "normal"],
    ['{"theme":"dark","size":"huge"}', "shouhui", "normal"],
    ['{"theme":"pu"}', "pu", "normal"],
    ['{"theme":"jin","size":"xxlarge"}', "jin", "xxlarge"],
    ['{"theme":"zhi","size":"large","extra":1}', "zhi", "large"],
    ['{"theme":"PU","size":"XLARGE"}', "shouhui", "normal"],
  ])("%j gives %s / %s", (text, theme, size) => {
    expect(parseSettings(text)).toEqual({ theme, size });
  });
});
