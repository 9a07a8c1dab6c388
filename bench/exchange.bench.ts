import { bench, describe } from "vitest";
import { replaceRepository } from "../interface/data/getRepository";
import { MemoryStore } from "../interface/data/memoryStore";
import type { Record } from "../interface/data/record";
import { importDraft } from "../interface/exchange/applyImport";
import { buildExportDocument, exportDocumentOf } from "../interface/exchange/exportDocument";
import { checkImportText } from "../interface/exchange/importCheck";
import { planImport } from "../interface/exchange/importPlan";
import { knownGuas, knownSymbols } from "../interface/kb/lookups";
import { wellUsedNotebook } from "./notebook";

// A well-used notebook of 20,000 records, about 10 MB as an exchange file.
const records: Record[] = wellUsedNotebook(20_000);
const tagNames = new Map(Array.from({ length: 40 }, (_, index) => [`tag.${index}`, `标签${index}`]));
const text = JSON.stringify(exportDocumentOf({ records, tagNames, predictions: [], exportedAt: new Date() }), null, 2);
const known = { knownSymbols, knownGuas };

const store = new MemoryStore();
await store.putMany(records);
await store.putTags([...tagNames].map(([id, name]) => ({ id, name, color: null, created_at: "2026-01-01T00:00:00.000Z" })));

// The incoming file: every other row unchanged, a quarter changed, a quarter new.
const drafts = checkImportText(text, known).valid.map((row, index) => {
  const draft = importDraft(row, new Map([...tagNames].map(([id, name]) => [name, id])));
  if (index % 4 === 1) return { ...draft, derivation: "改过" };
  if (index % 4 === 3) return { ...draft, id: null, content: `${draft.content} 新` };
  return draft;
});
let counter = 0;
const options = { now: "2026-12-06T01:30:00.000Z", newId: () => `rec.new${++counter}` };

// Targets on this machine: the check ≤ 300 ms, the export ≤ 200 ms, the plan ≤ 200 ms.
describe(`exchange with 20,000 records (${(text.length / 1e6).toFixed(1)} M characters)`, () => {
  bench("checkImportText of the whole file", () => {
    checkImportText(text, known);
  });
  bench("exportDocumentOf, the document alone", () => {
    exportDocumentOf({ records, tagNames, predictions: [], exportedAt: new Date() });
  });
  bench(
    "buildExportDocument from the memory back end (its deep copies included)",
    async () => {
      await buildExportDocument();
    },
    {
      setup: () => replaceRepository(store),
      teardown: () => replaceRepository(null),
    },
  );
  bench("planImport, merge, 20,000 stored and 20,000 incoming", () => {
    planImport(records, drafts, "merge", options);
  });
});
