import { bench, describe } from "vitest";
import { DesktopDocumentStore } from "../interface/data/desktopDocumentStore";
import { replaceRepository } from "../interface/data/getRepository";
import type { LanxiHost } from "../interface/platform/hostBridge";
import { listLiveRecords, saveRecord } from "../interface/data/records";
import { notebook } from "./notebook";

// A host that answers at once: these figures are the interface's own share of a
// start and of a change (parsing, copying, serialising); the host's file work is
// measured by the host benchmarks.
const storeText = JSON.stringify({ format: "lanxi-store", version: 1, records: notebook(5_000), tags: [], updated_at: "2026-01-01T00:00:00.000Z" });
const instantHost: LanxiHost = {
  invoke: async (command) => (command === "load_store" ? storeText : null),
  joined: (parts) => parts.join(""),
};

// Targets on this machine: start ≤ 400 ms, one change ≤ 50 ms.
describe("desktop back end with 5,000 records", () => {
  bench("start: load store.json and list the live records", async () => {
    replaceRepository(new DesktopDocumentStore(instantHost));
    await listLiveRecords();
  });

  const loaded = new DesktopDocumentStore(instantHost);
  let warmed = false;
  bench("one saveRecord until its whole-document write has landed", async () => {
    if (!warmed) {
      await loaded.ensureLoaded();
      warmed = true;
    }
    replaceRepository(loaded);
    await saveRecord({ content: "两只白鹭", shu: 26, occurred_at: null, occurred_precision: "day", derivation: null }, "rec.00000a");
  });
});
