import { bench, describe } from "vitest";
import { compareRecords } from "../interface/data/recordOrder";
import { highlightSegments } from "../interface/kb/highlight";
import { searchRecords } from "../interface/kb/search";
import { notebook } from "./notebook";

// In the list order, as the pages hold them.
const records = notebook(20_000).sort(compareRecords);

// The search runs on every keystroke: target at most 8 ms at the median in Node.
describe("search over 20,000 records", () => {
  bench("searchRecords, number keyword 05", () => {
    searchRecords(records, "05");
  });
  // The slowest keystrokes are single common characters: many hits, and their order.
  bench("searchRecords, one common character 鸟 (four records in five hit)", () => {
    searchRecords(records, "鸟");
  });
  bench("searchRecords, one common character 飞 (four records in five hit)", () => {
    searchRecords(records, "飞");
  });
  bench("searchRecords, two keywords 飞 鸟 (three records in five hit both)", () => {
    searchRecords(records, "飞 鸟");
  });
  bench("highlightSegments of 飞 鸟 over every text", () => {
    for (const record of records) highlightSegments(record.content, "飞 鸟");
  });
});
