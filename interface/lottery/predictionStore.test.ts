import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import { createPredictionStore, predictionChoicesKey, predictionsKey } from "./predictionStore";
import type { TextStorage } from "../platform/webStorage";
import type { ImportedPrediction, Prediction } from "./prediction";

/** Web Storage in memory, with the stored texts open to the test. */
class MemoryStorage implements TextStorage {
  readonly items = new Map<string, string>();
  getItem(key: string): string | null {
    return this.items.get(key) ?? null;
  }
  setItem(key: string, value: string): void {
    this.items.set(key, value);
  }
}

/** Web Storage that refuses every access, as in a sandboxed frame or with storage switched off. */
const refusingStorage: TextStorage = {
  getItem() {
    throw new DOMException("denied", "SecurityError");
  },
  setItem() {
    throw new DOMException("denied", "SecurityError");
  },
};

function prediction(fields: Partial<Prediction> = {}): Prediction {
  return { id: "pred.a", type: "dlt", flat: [9, 10, 12, 14, 18], special: [11, 12], created_at: "2026-01-01T00:00:00.000Z", ...fields };
}

function setup() {
  const storage = new MemoryStorage();
  const store = createPredictionStore({ storage: () => storage });
  const stored = (key: string) => JSON.parse(storage.items.get(key) ?? "null") as unknown;
  const put = (key: string, value: unknown) => storage.setItem(key, typeof value === "string" ? value : JSON.stringify(value));
  return { storage, store, stored, put };
}

describe("prediction ids", () => {
  beforeEach(() => {
    vi.useFakeTimers({ now: 1_700_000_000_000 });
    vi.resetModules();
  });
  afterEach(() => vi.useRealTimers());

  it("end in the counter, which starts at 1 on each page load", async () => {
    const { createPredictionStore: fresh } = await import("./predictionStore");
    const store = fresh({ storage: () => new MemoryStorage() });
    const first = store.createPrediction("fc", [1, 2, 3, 4, 5, 6], [7]);
    const second = store.createPrediction("fc", [1, 2, 3, 4, 5, 6], [7]);
    expect(first.id).toBe("pred.loyw3v281");
    expect(second.id).toBe("pred.loyw3v282");
  });
});

describe("listPredictions", () => {
  it("keeps only valid elements, reduced to five fields, the first of each id", () => {
    const { store, put } = setup();
    put(predictionsKey, [
      { ...prediction(), note: "dropped" },
      prediction({ id: "pred.text-number", flat: [1, "2", 3, 4, 5] as number[] }),
      prediction({ created_at: "2026-05-05T00:00:00.000Z" }),
      prediction({ id: "pred.kind", type: "ssq" as "dlt" }),
      prediction({ id: "pred.time", created_at: "不是时间" }),
      prediction({ id: "pred.numbers", special: [11, 11] }),
      prediction({ id: "pred.list", flat: "1,2,3,4,5" as unknown as number[] }),
      { ...prediction({ id: "pred.no-id" }), id: 7 },
      "pred.b",
      null,
    ]);
    expect(store.listPredictions()).toEqual([prediction()]);
  });

  it("keeps a valid element whose id an invalid element used before", () => {
    const { store, put } = setup();
    put(predictionsKey, [prediction({ special: [1, 1] }), prediction()]);
    expect(store.listPredictions()).toEqual([prediction()]);
  });

  it.each([
    ["missing", undefined],
    ["empty", ""],
    ["not JSON", "{oops"],
    ["not an array", '{"pred.a": {}}'],
  ])("reads %s text as no predictions", (_name, text) => {
    const { store, put } = setup();
    if (text !== undefined) put(predictionsKey, text);
    expect(store.listPredictions()).toEqual([]);
  });

  it("gives the newest first whatever the stored order", () => {
    const { store, put } = setup();
    put(predictionsKey, [
      prediction({ id: "pred.old", created_at: "2026-01-01T00:00:00.000Z" }),
      prediction({ id: "pred.new", created_at: "2026-03-01T00:00:00.000Z" }),
      prediction({ id: "pred.mid", created_at: "2026-02-01T00:00:00.000Z" }),
    ]);
    expect(store.listPredictions().map((p) => p.id)).toEqual(["pred.new", "pred.mid", "pred.old"]);
  });
});

describe("createPrediction", () => {
  it("stores the new prediction first, replacing damaged text", () => {
    const { store, stored, put } = setup();
    put(predictionsKey, "not json");
    const created = store.createPrediction("dlt", [9, 10, 12, 14, 18], [11, 12], new Date("2026-04-01T08:00:00Z"));
    expect(created).toMatchObject({ type: "dlt", flat: [9, 10, 12, 14, 18], special: [11, 12], created_at: "2026-04-01T08:00:00.000Z" });
    expect(stored(predictionsKey)).toEqual([created]);
  });

  it("drops invalid stored elements on its write", () => {
    const { store, stored, put } = setup();
    put(predictionsKey, [prediction(), { id: "pred.broken" }]);
    const created = store.createPrediction("hk", [1, 2, 3, 4, 5, 6], [7]);
    expect(stored(predictionsKey)).toEqual([created, prediction()]);
  });

  it("raises the validation message and stores nothing", () => {
    const { store, storage } = setup();
    expect(() => store.createPrediction("fc", [1, 2, 3, 4, 5, 40], [1])).toThrow("平码必须在 01–33 之间");
    expect(storage.items.size).toBe(0);
  });
});

describe("updatePrediction", () => {
  function withChoices(slots: { [slot: string]: string }) {
    const context = setup();
    context.put(predictionsKey, [prediction()]);
    context.put(predictionChoicesKey, { "pred.a": slots, "pred.other": { "flat-0": "rec.o" } });
    return context;
  }

  it("keeps the id and creation time", () => {
    const { store, stored } = withChoices({});
    const updated = store.updatePrediction("pred.a", "hk", [1, 2, 3, 4, 5, 6], [7]);
    expect(updated).toEqual(prediction({ type: "hk", flat: [1, 2, 3, 4, 5, 6], special: [7] }));
    expect(stored(predictionsKey)).toEqual([updated]);
  });

  it.each([
    ["changing flat slot 2 drops only its choice", "dlt", [9, 10, 13, 14, 18], [11, 12], { "special-0": "rec.s" }],
    ["changing a special number drops its choice", "dlt", [9, 10, 12, 14, 18], [11, 1], { "flat-2": "rec.f", "special-0": "rec.s" }],
    ["changing nothing keeps every choice", "dlt", [9, 10, 12, 14, 18], [11, 12], { "flat-2": "rec.f", "special-0": "rec.s" }],
    ["another kind drops every choice", "fc", [9, 10, 12, 14, 18, 1], [11], undefined],
    ["dropping the last choice removes the entry", "dlt", [9, 10, 13, 14, 18], [1, 12], undefined],
  ] as const)("%s", (_name, kind, flat, special, left) => {
    const { store } = withChoices({ "flat-2": "rec.f", "special-0": "rec.s" });
    store.updatePrediction("pred.a", kind, flat, special);
    expect(store.readPredictionChoices()).toEqual({ ...(left ? { "pred.a": left } : {}), "pred.other": { "flat-0": "rec.o" } });
  });

  it("gives undefined for an unknown id and writes nothing", () => {
    const { store, storage } = withChoices({ "flat-0": "rec.f" });
    const before = new Map(storage.items);
    expect(store.updatePrediction("pred.none", "dlt", [1, 2, 3, 4, 5], [1, 2])).toBeUndefined();
    expect(storage.items).toEqual(before);
  });

  it("raises the validation message and changes nothing", () => {
    const { store, storage } = withChoices({ "flat-0": "rec.f" });
    const before = new Map(storage.items);
    expect(() => store.updatePrediction("pred.a", "dlt", [1, 2, 3, 4, 4], [1, 2])).toThrow("平码不能重复");
    expect(storage.items).toEqual(before);
  });
});

describe("deletePrediction", () => {
  it("removes the prediction and its choices", () => {
    const { store, put } = setup();
    put(predictionsKey, [prediction(), prediction({ id: "pred.b" })]);
    put(predictionChoicesKey, { "pred.a": { "flat-0": "rec.f" }, "pred.b": { "flat-0": "rec.g" } });
    expect(store.deletePrediction("pred.a")).toBe(true);
    expect(store.listPredictions().map((p) => p.id)).toEqual(["pred.b"]);
    expect(store.readPredictionChoices()).toEqual({ "pred.b": { "flat-0": "rec.g" } });
  });

  it("changes nothing for an unknown id", () => {
    const { store, storage, put } = setup();
    put(predictionsKey, [prediction()]);
    put(predictionChoicesKey, { "pred.none": { "flat-0": "rec.f" } });
    const before = new Map(storage.items);
    expect(store.deletePrediction("pred.none")).toBe(false);
    expect(storage.items).toEqual(before);
  });
});

describe("exportPredictions", () => {
  it("gives every prediction newest first with a copy of its choices", () => {
    const { store, put } = setup();
    put(predictionsKey, [prediction({ id: "pred.old" }), prediction({ id: "pred.new", created_at: "2026-02-01T00:00:00.000Z" })]);
    put(predictionChoicesKey, { "pred.old": { "special-1": "rec.s" } });
    const exported = store.exportPredictions();
    expect(exported.map((p) => [p.id, p.choices])).toEqual([
      ["pred.new", {}],
      ["pred.old", { "special-1": "rec.s" }],
    ]);
    const old = exported.find((p) => p.id === "pred.old");
    if (old) old.choices["flat-0"] = "rec.changed";
    expect(store.readPredictionChoices()).toEqual({ "pred.old": { "special-1": "rec.s" } });
  });
});

describe("importPredictions", () => {
  const item = (fields: Partial<ImportedPrediction> = {}): ImportedPrediction => ({ ...prediction(), ...fields });

  it("merges: overwrites a stored id, adds new ones, restores carried choices", () => {
    const { store, put } = setup();
    put(predictionsKey, [prediction(), prediction({ id: "pred.kept" })]);
    put(predictionChoicesKey, { "pred.a": { "flat-0": "rec.old" }, "pred.kept": { "flat-1": "rec.k" } });
    const result = store.importPredictions([
      item({ special: [1, 2], created_at: "2026-06-01T00:00:00.000Z", choices: { "special-0": "rec.x", "special-1": "rec.y" } }),
      item({ id: "pred.new", type: "fc", flat: [1, 2, 3, 4, 5, 6], special: [7] }),
    ]);
    expect(result).toEqual({ added: 1, updated: 1, unchanged: 0, choicesRestored: 2 });
    expect(store.listPredictions()).toEqual([
      prediction({ special: [1, 2], created_at: "2026-06-01T00:00:00.000Z" }),
      prediction({ id: "pred.kept" }),
      prediction({ id: "pred.new", type: "fc", flat: [1, 2, 3, 4, 5, 6], special: [7] }),
    ]);
    expect(store.readPredictionChoices()).toEqual({
      "pred.a": { "special-0": "rec.x", "special-1": "rec.y" },
      "pred.kept": { "flat-1": "rec.k" },
    });
  });

  it("merges: an item without choices keeps the stored ones, an empty map removes them", () => {
    const { store, put } = setup();
    put(predictionsKey, [prediction(), prediction({ id: "pred.b" })]);
    put(predictionChoicesKey, { "pred.a": { "flat-0": "rec.a" }, "pred.b": { "flat-0": "rec.b" } });
    const result = store.importPredictions([item(), item({ id: "pred.b", choices: {} })], "merge");
    expect(result).toEqual({ added: 0, updated: 1, unchanged: 1, choicesRestored: 0 });
    expect(store.readPredictionChoices()).toEqual({ "pred.a": { "flat-0": "rec.a" } });
  });

  it("counts a repeated item as updated, the later one winning in the first one's place", () => {
    const { store, stored } = setup();
    const result = store.importPredictions([item(), item({ id: "pred.b" }), item({ special: [3, 4] })]);
    expect(result).toEqual({ added: 2, updated: 1, unchanged: 0, choicesRestored: 0 });
    expect(stored(predictionsKey)).toEqual([prediction({ special: [3, 4] }), prediction({ id: "pred.b" })]);
  });

  // The stored prediction is pred.a with flat-0 → rec.a chosen.
  it.each([
    ["the same prediction and choices", item({ choices: { "flat-0": "rec.a" } }), { updated: 0, unchanged: 1, choicesRestored: 0 }],
    ["the same prediction without choices", item(), { updated: 0, unchanged: 1, choicesRestored: 0 }],
    [
      "the same prediction with one more chosen slot",
      item({ choices: { "special-1": "rec.b", "flat-0": "rec.a" } }),
      { updated: 1, unchanged: 0, choicesRestored: 2 },
    ],
    ["another record for the chosen slot", item({ choices: { "flat-0": "rec.z" } }), { updated: 1, unchanged: 0, choicesRestored: 1 }],
    ["the choices emptied", item({ choices: {} }), { updated: 1, unchanged: 0, choicesRestored: 0 }],
    ["the numbers in another order", item({ flat: [10, 9, 12, 14, 18], choices: { "flat-0": "rec.a" } }), { updated: 1, unchanged: 0, choicesRestored: 0 }],
    ["another creation time", item({ created_at: "2026-01-02T00:00:00.000Z" }), { updated: 1, unchanged: 0, choicesRestored: 0 }],
  ])("merges %s over the stored one", (_, incoming, expected) => {
    const { store, put, storage } = setup();
    put(predictionsKey, [prediction()]);
    put(predictionChoicesKey, { "pred.a": { "flat-0": "rec.a" } });
    const texts = new Map(storage.items);
    expect(store.importPredictions([incoming], "merge")).toEqual({ added: 0, ...expected });
    // Nothing changed, nothing written: the stored texts stay exactly as they were.
    if (expected.unchanged === 1) expect(storage.items).toEqual(texts);
  });

  it("a second import of the same file changes and restores nothing", () => {
    const { store, storage } = setup();
    const file = [item({ choices: { "flat-0": "rec.a" } }), item({ id: "pred.b", type: "fc", flat: [1, 2, 3, 4, 5, 6], special: [7], choices: {} })];
    expect(store.importPredictions(file, "merge")).toEqual({ added: 2, updated: 0, unchanged: 0, choicesRestored: 1 });
    const texts = new Map(storage.items);
    expect(store.importPredictions(file, "merge")).toEqual({ added: 0, updated: 0, unchanged: 2, choicesRestored: 0 });
    expect(storage.items).toEqual(texts);
  });

  it("writes nothing in merge mode when there is nothing to take in", () => {
    const { store, storage } = setup();
    expect(store.importPredictions([])).toEqual({ added: 0, updated: 0, unchanged: 0, choicesRestored: 0 });
    expect(storage.items.size).toBe(0);
  });

  it("replaces: an empty list empties both keys", () => {
    const { store, storage, put } = setup();
    put(predictionsKey, [prediction()]);
    put(predictionChoicesKey, { "pred.a": { "flat-0": "rec.a" } });
    expect(store.importPredictions([], "replace")).toEqual({ added: 0, updated: 0, unchanged: 0, choicesRestored: 0 });
    expect(storage.items.get(predictionsKey)).toBe("[]");
    expect(storage.items.get(predictionChoicesKey)).toBe("{}");
  });

  it("replaces: only the items and their choices remain", () => {
    const { store, put } = setup();
    put(predictionsKey, [prediction({ id: "pred.gone" })]);
    put(predictionChoicesKey, { "pred.gone": { "flat-0": "rec.a" } });
    const result = store.importPredictions([item({ choices: { "flat-3": "rec.f" } }), item({ id: "pred.b" })], "replace");
    expect(result).toEqual({ added: 2, updated: 0, unchanged: 0, choicesRestored: 1 });
    expect(store.listPredictions().map((p) => p.id)).toEqual(["pred.a", "pred.b"]);
    expect(store.readPredictionChoices()).toEqual({ "pred.a": { "flat-3": "rec.f" } });
  });
});

describe("prediction choices", () => {
  it.each([
    ["missing", undefined],
    ["empty", ""],
    ["not JSON", "{"],
    ["an array", "[]"],
    ["a number", "7"],
  ])("read %s text as no choices", (_name, text) => {
    const { store, put } = setup();
    if (text !== undefined) put(predictionChoicesKey, text);
    expect(store.readPredictionChoices()).toEqual({});
  });

  it("keep only non-empty record ids and drop entries left empty", () => {
    const { store, put } = setup();
    put(predictionChoicesKey, {
      "pred.a": { "flat-0": "rec.a", "flat-1": "", "flat-2": 7, "flat-3": null },
      "pred.empty": { "flat-0": "" },
      "pred.array": ["rec.a"],
      "pred.text": "rec.a",
    });
    expect(store.readPredictionChoices()).toEqual({ "pred.a": { "flat-0": "rec.a" } });
  });

  it("are set and cleared slot by slot, the entry going with its last slot", () => {
    const { store, stored } = setup();
    store.setPredictionChoice("pred.a", "flat-0", "rec.a");
    store.setPredictionChoice("pred.a", "special-0", "rec.b");
    expect(stored(predictionChoicesKey)).toEqual({ "pred.a": { "flat-0": "rec.a", "special-0": "rec.b" } });
    store.setPredictionChoice("pred.a", "flat-0", null);
    store.setPredictionChoice("pred.a", "special-0");
    expect(stored(predictionChoicesKey)).toEqual({});
  });

  it("keep odd prediction ids as plain entries", () => {
    const { store, stored } = setup();
    store.setPredictionChoice("__proto__", "flat-0", "rec.a");
    store.setPredictionChoice("constructor", "flat-0", "rec.b");
    expect(stored(predictionChoicesKey)).toEqual(JSON.parse('{"__proto__":{"flat-0":"rec.a"},"constructor":{"flat-0":"rec.b"}}'));
    expect(Object.keys(store.readPredictionChoices())).toEqual(["__proto__", "constructor"]);
  });
});

describe("storage keys and fallback", () => {
  it("carry the key function's suffix", () => {
    const storage = new MemoryStorage();
    const store = createPredictionStore({ storage: () => storage, key: (name) => `${name}--v1.0.3` });
    store.createPrediction("hk", [1, 2, 3, 4, 5, 6], [7]);
    store.setPredictionChoice("pred.a", "flat-0", "rec.a");
    expect([...storage.items.keys()]).toEqual(["lanxi.predictions.v1--v1.0.3", "lanxi.prediction-choices.v1--v1.0.3"]);
  });

  it.each([
    ["missing", () => undefined],
    ["throwing", () => refusingStorage],
    [
      "unreachable",
      () => {
        throw new DOMException("denied", "SecurityError");
      },
    ],
  ])("fall back to the remembered text when Web Storage is %s", (_name, storage) => {
    const store = createPredictionStore({ storage });
    expect(store.listPredictions()).toEqual([]);
    const created = store.createPrediction("hk", [1, 2, 3, 4, 5, 6], [7]);
    store.setPredictionChoice(created.id, "special-0", "rec.a");
    expect(store.listPredictions()).toEqual([created]);
    expect(store.readPredictionChoices()).toEqual({ [created.id]: { "special-0": "rec.a" } });
  });

  it("read the remembered text while the storage refuses writes", () => {
    const storage = new MemoryStorage();
    const store = createPredictionStore({ storage: () => storage });
    const first = store.createPrediction("hk", [1, 2, 3, 4, 5, 6], [7], new Date("2026-01-01T00:00:00Z"));
    vi.spyOn(storage, "setItem").mockImplementation(() => {
      throw new DOMException("full", "QuotaExceededError");
    });
    const second = store.createPrediction("hk", [1, 2, 3, 4, 5, 6], [8], new Date("2026-01-02T00:00:00Z"));
    expect(store.listPredictions()).toEqual([second, first]);
    vi.mocked(storage.setItem).mockRestore();
    store.deletePrediction(first.id);
    expect(JSON.parse(storage.items.get(predictionsKey) ?? "null")).toEqual([second]);
  });

  it("serve the page-wide functions without Web Storage", async () => {
    vi.resetModules();
    const page = await import("./predictionStore");
    expect(globalThis.localStorage).toBeUndefined();
    const created = page.createPrediction("dlt", [1, 2, 3, 4, 5], [1, 2]);
    expect(page.listPredictions()).toEqual([created]);
    expect(page.deletePrediction(created.id)).toBe(true);
    expect(page.listPredictions()).toEqual([]);
  });
});
