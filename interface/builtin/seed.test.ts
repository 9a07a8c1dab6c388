import { afterEach, beforeEach, describe, expect, test, vi } from "vitest";
import { replaceRepository } from "../data/getRepository";
import { MemoryStore } from "../data/memoryStore";
import type { Record } from "../data/record";
import { deleteRecord, listLiveRecords, normalizeDayPrecision, removeStressRecords } from "../data/records";
import { sampleRecords } from "../data/samples";
import { listTags } from "../data/tags";
import { storedRecord } from "../../tests/fixtures/records";
import { createPredictionStore, type PredictionStore } from "../lottery/predictionStore";
import type { TextStorage } from "../platform/webStorage";
import { loadBuiltinDataset } from "./dataset";
import { loadBuiltinRecords, loadDemoRecords, seedBuiltinData, shippedBuiltin, type SeedingContext } from "./seed";
import { predictionsFlagName, recordsFlagName, type SeedingBuild } from "./seedingFlags";

/** A memory store that counts its bulk writes and can be told to fail them. */
class CountingStore extends MemoryStore {
  writes = 0;
  failWrites = false;
  private replacing = false;

  override async replaceAll(records: readonly Record[]): Promise<void> {
    this.writes += 1;
    if (this.failWrites) throw new Error("替换失败");
    // The memory store's replaceAll puts through putMany; that is still one write.
    this.replacing = true;
    try {
      await super.replaceAll(records);
    } finally {
      this.replacing = false;
    }
  }

  override async putMany(records: readonly Record[]): Promise<void> {
    if (records.length > 0 && !this.replacing) this.writes += 1;
    await super.putMany(records);
  }
}

function memoryStorage(): TextStorage & { entries: Map<string, string> } {
  const entries = new Map<string, string>();
  return {
    entries,
    getItem: (key) => entries.get(key) ?? null,
    setItem: (key, value) => void entries.set(key, value),
  };
}

const formal: SeedingBuild = { demo: false, seedDemoData: true };
const recordsFlag = recordsFlagName(formal, shippedBuiltin);
const predictionsFlag = predictionsFlagName(shippedBuiltin);

let store: CountingStore;
let flags: ReturnType<typeof memoryStorage>;
let predictions: PredictionStore;
let context: SeedingContext;

beforeEach(() => {
  store = new CountingStore();
  replaceRepository(store);
  flags = memoryStorage();
  predictions = createPredictionStore({ storage: () => flags, key: (name) => name });
  context = { build: formal, builtin: shippedBuiltin, flags: () => flags, predictions };
});

afterEach(() => {
  replaceRepository(null);
  vi.unstubAllGlobals();
});

const userRecord = (index: number, extra: Partial<Record> = {}) =>
  storedRecord({ id: `rec.${index}`, content: `自己的记录 ${index}`, shu: index % 101, ...extra });
const sample = (index: number) =>
  storedRecord({ id: `rec.sample.${index}`, content: sampleRecords[index]?.content ?? "", shu: sampleRecords[index]?.shu ?? 0 });

describe("seedBuiltinData in a formal build", () => {
  test("fills an empty store with the 1189 records and the 4 predictions in one write, sets both flags, and does nothing more on a second start", async () => {
    await seedBuiltinData(context);

    const stored = await store.all();
    expect(stored).toHaveLength(1189);
    expect(stored.every((record) => record.id.startsWith("stress.builtin."))).toBe(true);
    expect(stored[0]).toMatchObject({ id: "stress.builtin.0001", source: "澳术平码 01", source_id: "src.001", shu: 1 });
    expect(stored.at(-1)).toMatchObject({ source: "体术特码 12", shu: 12 });
    expect(store.writes).toBe(1);
    expect(predictions.listPredictions().map((prediction) => prediction.id)).toEqual(["pred.mxcvjr4m3", "pred.mxcviznu2", "pred.mxcvhy2m1", "pred.mxbuui571"]);
    expect(predictions.readPredictionChoices()["pred.mxcvjr4m3"]).toEqual({
      "special-0": "stress.builtin.1183",
      "special-1": "stress.builtin.1189",
    });
    expect(flags.entries.get("lanxi.builtin.formal.1189-2026-12-06T100000000Z")).toBe("1");
    expect(flags.entries.get("lanxi.builtin.predictions.4-fc99a068")).toBe("1");

    const storedText = JSON.stringify(await store.all());
    const predictionsText = flags.entries.get("lanxi.predictions.v1");
    await seedBuiltinData(context);
    expect(store.writes).toBe(1);
    expect(JSON.stringify(await store.all())).toBe(storedText);
    expect(flags.entries.get("lanxi.predictions.v1")).toBe(predictionsText);
  });

  test("seeding again over the same records (its flags lost) writes nothing and sets the flags again", async () => {
    await seedBuiltinData(context);
    const storedText = JSON.stringify(await store.all());
    flags.entries.clear();
    await seedBuiltinData(context);
    expect(store.writes).toBe(1);
    expect(JSON.stringify(await store.all())).toBe(storedText);
    expect(flags.entries.get(recordsFlag)).toBe("1");
    // A preset record edited since is put back, as a new dataset would be.
    const edited = await store.get("stress.builtin.0001");
    if (!edited) throw new Error("stress.builtin.0001 was not seeded");
    await store.put({ ...edited, content: "改过的" });
    flags.entries.clear();
    store.writes = 0;
    await seedBuiltinData(context);
    expect(store.writes).toBe(1);
    expect((await store.get("stress.builtin.0001"))?.content).not.toBe("改过的");
  });

  test("drops untouched samples and keeps the user's own records, live and deleted", async () => {
    const own = Array.from({ length: 50 }, (_, index) => userRecord(index));
    await store.putMany([...own, sample(0), sample(4), sample(8)]);
    await deleteRecord("rec.7");
    store.writes = 0;

    await seedBuiltinData(context);

    const stored = await store.all();
    expect(stored).toHaveLength(50 + 1189);
    expect(stored.slice(0, 50).map((record) => record.id)).toEqual(own.map((record) => record.id));
    expect(stored.find((record) => record.id === "rec.7")?.deleted_at).not.toBeNull();
    expect(stored.some((record) => record.id.startsWith("rec.sample."))).toBe(false);
    expect(store.writes).toBe(1);
  });

  test("after the preset records were removed, a restart brings back neither them nor a deleted prediction", async () => {
    await seedBuiltinData(context);
    expect(await removeStressRecords()).toBe(1189);
    predictions.deletePrediction("pred.mxbuui571");

    await seedBuiltinData(context);

    expect(await store.all()).toEqual([]);
    expect(predictions.listPredictions()).toHaveLength(3);
  });

  test("imports the predictions next to the user's own, keeping them", async () => {
    const own = predictions.createPrediction("hk", [1, 2, 3, 4, 5, 6], [7]);
    await seedBuiltinData(context);
    expect(predictions.listPredictions().map((prediction) => prediction.id)).toContain(own.id);
    expect(predictions.listPredictions()).toHaveLength(5);
  });

  test("a failed write leaves the records flag unset and the next start tries again; the predictions stay done", async () => {
    store.failWrites = true;
    await expect(seedBuiltinData(context)).resolves.toBeUndefined();
    expect(flags.entries.has(recordsFlag)).toBe(false);
    expect(flags.entries.get(predictionsFlag)).toBe("1");
    expect(await store.all()).toEqual([]);

    store.failWrites = false;
    await seedBuiltinData(context);
    expect(await store.all()).toHaveLength(1189);
    expect(flags.entries.get(recordsFlag)).toBe("1");
  });

  test("a storage that refuses to be read or written never makes seeding fail", async () => {
    const refusing: TextStorage = {
      getItem: () => {
        throw new Error("SecurityError");
      },
      setItem: () => {
        throw new Error("QuotaExceededError");
      },
    };
    await expect(seedBuiltinData({ ...context, flags: () => refusing })).resolves.toBeUndefined();
    expect(await store.all()).toHaveLength(1189);
  });

  test("the flags carry the deployment suffix of a versioned web deployment", async () => {
    vi.stubGlobal("location", { pathname: "/lanxiweb/v1.0.3/index.html" });
    await seedBuiltinData(context);
    expect([...flags.entries.keys()].filter((key) => key.startsWith("lanxi.builtin."))).toEqual([`${predictionsFlag}--v1.0.3`, `${recordsFlag}--v1.0.3`]);
  });
});

describe("the seeded day times", () => {
  const zone = process.env.TZ;
  afterEach(() => {
    process.env.TZ = zone;
  });

  // Node reads TZ again whenever it is assigned; the zones lie on both sides of UTC, up to its farthest.
  test.each([
    ["Asia/Shanghai", "2026-11-11T12:00:00.000Z"],
    ["America/Los_Angeles", "2026-11-10T12:00:00.000Z"],
    ["Pacific/Kiritimati", "2026-11-11T12:00:00.000Z"],
    ["Pacific/Pago_Pago", "2026-11-10T12:00:00.000Z"],
  ])("in %s are stored at noon UTC of their local dates, keep the dataset's updated_at, and leave start-up nothing to correct", async (timeZone, day16) => {
    process.env.TZ = timeZone;
    await seedBuiltinData(context);
    const stored = await store.all();
    const dataset = await loadBuiltinDataset();
    // stress.builtin.0016 happened at 2026-11-10 16:00 UTC: the next day east of UTC+8.
    expect(stored.find((record) => record.id === "stress.builtin.0016")?.occurred_at).toBe(day16);
    expect(stored.every((record) => record.occurred_at?.endsWith("T12:00:00.000Z"))).toBe(true);
    expect(stored.map((record) => record.updated_at)).toEqual(dataset.records.map((record) => record.updated_at));

    store.writes = 0;
    expect(await normalizeDayPrecision()).toBe(0);
    expect(store.writes).toBe(0);
  });
});

describe("seedBuiltinData by build", () => {
  test("a build with neither demo nor seedDemoData seeds nothing", async () => {
    await seedBuiltinData({ ...context, build: { demo: false, seedDemoData: false } });
    expect([await store.all(), predictions.listPredictions(), flags.entries.size]).toEqual([[], [], 0]);
  });

  test("a demo build seeds the built-in records under its own flag", async () => {
    const demo = { demo: true, seedDemoData: false };
    await seedBuiltinData({ ...context, build: demo });
    expect(await store.all()).toHaveLength(1189);
    expect(recordsFlagName(demo, shippedBuiltin)).toBe("lanxi.builtin.demo.1189-2026-12-06T100000000Z");
    expect(flags.entries.get("lanxi.builtin.demo.1189-2026-12-06T100000000Z")).toBe("1");
  });

  test.each([
    ["an empty notebook", [] as Record[], 3000],
    ["nine samples", sampleRecords.map((_, index) => sample(index)), 3000],
    ["samples next to earlier demo records", [sample(0), storedRecord({ id: "stress.00000", content: "旧的演示" })], 3000],
    ["ten records of the user's own", Array.from({ length: 10 }, (_, index) => userRecord(index)), 0],
  ])("without a built-in dataset, %s gets %i demo records and the 3000 flag", async (_, before, added) => {
    await store.putMany(before);
    await seedBuiltinData({ ...context, builtin: null });
    const stored = await store.all();
    expect(stored.filter((record) => record.id.startsWith("stress.")).length).toBe(added === 0 ? 0 : 3000);
    if (added === 0) expect(stored).toEqual(before);
    else expect(stored.some((record) => record.id.startsWith("rec.sample."))).toBe(false);
    expect(flags.entries.get("lanxi.formal3000Seeded")).toBe("1");
    expect(predictions.listPredictions()).toEqual([]);
  });
});

describe("loading preset records by hand", () => {
  test("loadBuiltinRecords replaces earlier preset records, keeps samples unless asked, and answers 1189", async () => {
    await store.putMany([sample(1), storedRecord({ id: "stress.00042", content: "演示" }), userRecord(1)]);
    expect(await loadBuiltinRecords()).toBe(1189);
    const ids = (await store.all()).map((record) => record.id);
    expect(ids.slice(0, 2)).toEqual(["rec.sample.1", "rec.1"]);
    expect(ids).not.toContain("stress.00042");
    expect(await loadBuiltinRecords({ dropSamples: true })).toBe(1189);
    expect((await store.all()).map((record) => record.id).slice(0, 2)).toEqual(["rec.1", "stress.builtin.0001"]);
    expect(await loadBuiltinRecords({}, null)).toBe(0);
  });

  test("loadDemoRecords creates its three tags once and links them, with symbols and guas of the knowledge base", async () => {
    expect(await loadDemoRecords(12, { dropSamples: true })).toBe(12);
    expect(await loadDemoRecords(12)).toBe(12);
    const tags = await listTags();
    expect(tags.map((tag) => tag.name)).toEqual(["鸟", "晨间", "方位"]);
    const [first] = await listLiveRecords().then((live) => live.filter((record) => record.id === "stress.00000"));
    expect(first?.tag_ids).toEqual(tags.map((tag) => tag.id));
    expect(first?.symbol_ids).toHaveLength(1);
    expect(first?.gua_ids).toHaveLength(1);
    expect(await store.all()).toHaveLength(12);
  });
});

test("a start after seeding does not load the dataset at all", async () => {
  const load = vi.fn(loadBuiltinDataset);
  await seedBuiltinData({ ...context, builtin: { ...shippedBuiltin, load } });
  expect(load).toHaveBeenCalledTimes(2);
  await seedBuiltinData({ ...context, builtin: { ...shippedBuiltin, load } });
  expect(load).toHaveBeenCalledTimes(2);
});
