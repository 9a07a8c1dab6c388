import { bench, describe } from "vitest";
import { highlightSegments } from "../interface/kb/highlight";
import { searchRecords } from "../interface/kb/search";
import { notebook } from "./notebook";

const records = notebook(20_000);

// The search runs on every keystroke: target at most 8 ms at the median in Node.
describe("search over 20,000 records", () => {
  bench("searchRecords, number keyword 05", () => {
    searchRecords(records, "05");
  });
  bench("searchRecords, two keywords 飞走 鸟 (most records hit)", () => {
    searchRecords(records, "飞走 鸟");
  });
  bench("highlightSegments of 飞走 鸟 over every text", () => {
    for (const record of records) highlightSegments(record.content, "飞走 鸟");
  });
});
