import { describe, expect, it } from "vitest";
import { storedRecord } from "../../tests/fixtures/records";
import { filterRecordsForSearch, matchesSearchFilters } from "./searchFilters";
import type { SearchKindFilter, SearchRoleFilter } from "./searchFilters";

describe("matchesSearchFilters", () => {
  it.each<[string, string | null, number, SearchKindFilter, SearchRoleFilter, boolean]>([
    ["all and all keep a record without a draw", null, 7, "all", "all", true],
    ["a kind keeps records naming a draw of that kind", "香港特码 07", 7, "hk", "all", true],
    ["a kind drops records of another kind", "香港特码 07", 7, "aomen", "all", false],
    ["a kind drops records naming no draw", null, 7, "hk", "all", false],
    ["a role keeps the part a single mention names", "香港特码 07", 8, "all", "special", true],
    ["a role drops the other part of a single mention", "香港特码 07", 7, "hk", "flat", false],
    ["a sequence hit in the front zone is flat", "大乐透 03.11.19.25.31.05.09", 11, "dlt", "flat", true],
    ["a sequence hit in the back zone is special", "大乐透 03.11.19.25.31.05.09", 9, "all", "special", true],
    ["a sequence without a hit has no role", "大乐透 03.11.19.25.31.05.09", 4, "dlt", "flat", false],
    ["a role drops records naming no draw", null, 7, "all", "flat", false],
  ])("%s", (_name, source, shu, kind, role, kept) => {
    expect(matchesSearchFilters(storedRecord({ source, shu }), kind, role)).toBe(kept);
  });
});

describe("filterRecordsForSearch", () => {
  it("keeps the matching records in their order", () => {
    const records = [
      storedRecord({ id: "rec.b", source: "福彩平码 03", shu: 3 }),
      storedRecord({ id: "rec.x", source: "香港平码 03", shu: 3 }),
      storedRecord({ id: "rec.a", source: "福彩 3.12.15.20.26.31.16", shu: 3 }),
    ];
    expect(filterRecordsForSearch(records, "fc", "flat").map((record) => record.id)).toEqual(["rec.b", "rec.a"]);
  });
});
