import { describe, expect, it } from "vitest";
import { predictionSummary, validatePredictionNumbers } from "./predictionNumbers";

describe("validatePredictionNumbers", () => {
  it.each<[string, "aomen" | "hk" | "fc" | "dlt", number[], number[], string | undefined]>([
    ["a valid 体术 set passes", "dlt", [9, 10, 12, 14, 18], [11, 12], undefined],
    ["the same number in both parts is allowed", "fc", [1, 2, 3, 4, 5, 7], [7], undefined],
    ["the maxima themselves pass", "fc", [28, 29, 30, 31, 32, 33], [16], undefined],
    ["too few flat numbers", "dlt", [1, 2, 3, 4], [1, 2], "需要 5 个平码和 2 个特码"],
    ["too many special numbers", "aomen", [1, 2, 3, 4, 5, 6], [7, 8], "需要 6 个平码和 1 个特码"],
    ["the count is checked before the range", "fc", [0], [99], "需要 6 个平码和 1 个特码"],
    ["a flat number above the maximum", "fc", [1, 2, 3, 4, 5, 34], [1], "平码必须在 01–33 之间"],
    ["a flat zero", "hk", [0, 2, 3, 4, 5, 6], [1], "平码必须在 01–49 之间"],
    ["a fractional flat number", "hk", [1.5, 2, 3, 4, 5, 6], [1], "平码必须在 01–49 之间"],
    ["a special number above the maximum", "dlt", [1, 2, 3, 4, 5], [1, 13], "特码必须在 01–12 之间"],
    ["the range is checked before repeats", "dlt", [1, 1, 3, 4, 5], [1, 13], "特码必须在 01–12 之间"],
    ["repeated flat numbers", "dlt", [1, 1, 3, 4, 5], [1, 1], "平码不能重复"],
    ["repeated special numbers", "dlt", [1, 2, 3, 4, 5], [1, 1], "特码不能重复"],
  ])("%s", (_name, kind, flat, special, message) => {
    expect(validatePredictionNumbers(kind, flat, special)).toBe(message);
  });
});

describe("predictionSummary", () => {
  it("writes both parts in two-digit form", () => {
    expect(predictionSummary({ flat: [9, 10, 12, 14, 18], special: [11, 12] })).toBe("09 10 12 14 18 --- 11 12");
  });
});
