import { bench, describe } from "vitest";
import { buildNumberSourceIndex } from "../interface/lottery/numberSources";
import { notebook } from "./notebook";

const records = notebook(20_000);

// Target: at most 30 ms at the median in Node.
describe("number source index over 20,000 records", () => {
  bench("buildNumberSourceIndex", () => {
    buildNumberSourceIndex(records);
  });
});
