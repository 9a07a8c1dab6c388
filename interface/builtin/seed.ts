import { AppInfo, withDeploymentSuffix } from "../data/appInfo";
import { getRepository } from "../data/getRepository";
import { isStressId, type ReadonlyRecord } from "../data/record";
import { readLiveRecords } from "../data/records";
import { sampleContents } from "../data/samples";
import { ensureTagsByName } from "../data/tags";
import { guaIdByName, symbolIdByName } from "../kb/lookups";
import { importPredictions, type PredictionStore } from "../lottery/predictionStore";
import { pageStorage, readStoredText, writeStoredText, type StorageSource } from "../platform/webStorage";
import { builtinPredictionsStamp, builtinRecordsStamp, loadBuiltinDataset, storedBuiltinRecord, type BuiltinDataset } from "./dataset";
import { generateDemoRecords } from "./demoGenerator";
import { predictionsFlagName, recordsFlagName, type SeedingBuild } from "./seedingFlags";

/** The built-in data a build carries: its stamps, known without loading it, and the loader. */
export interface BuiltinContent {
  recordsStamp: string;
  predictionsStamp: string;
  load: () => Promise<BuiltinDataset>;
}

/** Everything seeding depends on; start-up uses the defaults, tests pass their own. */
export interface SeedingContext {
  build: SeedingBuild;
  /** Null in a build without a built-in dataset: the demo generator stands in. */
  builtin: BuiltinContent | null;
  /** The local storage holding the seeding flags, or nothing where there is none. */
  flags: StorageSource;
  predictions: Pick<PredictionStore, "importPredictions">;
}

/** This build's built-in data. */
export const shippedBuiltin: BuiltinContent = {
  recordsStamp: builtinRecordsStamp,
  predictionsStamp: builtinPredictionsStamp,
  load: loadBuiltinDataset,
};

const defaultContext: SeedingContext = {
  build: AppInfo,
  builtin: shippedBuiltin,
  flags: pageStorage,
  predictions: { importPredictions },
};

const flagDone = "1";

/** How many demonstration records a build without a built-in dataset receives. */
export const demoRecordCount = 3000;

function flagIsSet(context: SeedingContext, name: string): boolean {
  return readStoredText(withDeploymentSuffix(name), context.flags) === flagDone;
}

/** A flag that does not reach the storage only means the seeding runs again at the next start. */
function setFlag(context: SeedingContext, name: string): void {
  writeStoredText(withDeploymentSuffix(name), flagDone, context.flags);
}

/**
 * The stored records that preset data leaves in place: everything outside the
 * "stress." namespace, live or deleted, except untouched samples when they go.
 */
function userRecords(stored: readonly ReadonlyRecord[], dropSamples: boolean): ReadonlyRecord[] {
  return stored.filter((record) => !isStressId(record.id) && !(dropSamples && sampleContents.has(record.content)));
}

/** Whether two record lists hold the same records, field by field, in the same order. */
function sameRecords(a: readonly ReadonlyRecord[], b: readonly ReadonlyRecord[]): boolean {
  return a.length === b.length && a.every((record, index) => JSON.stringify(record) === JSON.stringify(b[index]));
}

/**
 * Writes the user's records followed by the preset ones, in one `replaceAll`; a
 * notebook that already holds exactly these (seeded before, its flag lost) is not
 * written again.
 */
async function replacePresetRecords(preset: readonly ReadonlyRecord[], dropSamples: boolean): Promise<void> {
  const repository = getRepository();
  const stored = await repository.readAll();
  const next = [...userRecords(stored, dropSamples), ...preset];
  if (sameRecords(stored, next)) return;
  await repository.replaceAll(next);
}

export interface PresetLoadOptions {
  /** Also remove the untouched sample records. */
  dropSamples?: boolean;
}

/**
 * Puts the built-in records in place of earlier preset records, keeping the
 * user's own, in one write; answers how many were loaded (0 without a dataset).
 * Each stored copy gets `source` from its `source_id`.
 *
 * @example
 *   await loadBuiltinRecords({ dropSamples: true }); // 1189
 */
export async function loadBuiltinRecords(options: PresetLoadOptions = {}, builtin: BuiltinContent | null = shippedBuiltin): Promise<number> {
  if (!builtin) return 0;
  const dataset = await builtin.load();
  const rows = dataset.records.map((row) => storedBuiltinRecord(row, dataset.sources));
  await replacePresetRecords(rows, options.dropSamples ?? false);
  return rows.length;
}

const demoTagNames = ["鸟", "晨间", "方位"] as const;
const demoSymbolNames = ["天", "地", "风", "水", "火", "山", "泽"];
const demoGuaNames = ["震", "坤", "巽", "坎", "离", "艮", "兑"];

function knownIds(names: readonly string[], lookup: ReadonlyMap<string, string>): string[] {
  return names.flatMap((name) => {
    const id = lookup.get(name);
    return id === undefined ? [] : [id];
  });
}

/**
 * Puts `count` generated demonstration records in place of earlier preset
 * records, keeping the user's own, in one write; creates the tags "鸟", "晨间"
 * and "方位" when missing. Answers `count`.
 *
 * @example
 *   await loadDemoRecords(3000, { dropSamples: true }); // 3000
 */
export async function loadDemoRecords(count: number = demoRecordCount, options: PresetLoadOptions = {}): Promise<number> {
  const tags = await ensureTagsByName(demoTagNames);
  const rows = generateDemoRecords(count, {
    birdTag: tags.get("鸟"),
    morningTag: tags.get("晨间"),
    directionTag: tags.get("方位"),
    symbolIds: knownIds(demoSymbolNames, symbolIdByName),
    guaIds: knownIds(demoGuaNames, guaIdByName),
  });
  await replacePresetRecords(rows, options.dropSamples ?? false);
  return count;
}

/** Whether a notebook without a built-in dataset is still bare enough for the demo records. */
async function readyForDemoRecords(): Promise<boolean> {
  const live = await readLiveRecords();
  if (live.length <= 9) return true;
  const onlySamples = live.every((record) => isStressId(record.id) || sampleContents.has(record.content));
  return onlySamples && live.length <= demoRecordCount + 9;
}

async function seedPredictions(context: SeedingContext, builtin: BuiltinContent): Promise<void> {
  const name = predictionsFlagName(builtin);
  if (flagIsSet(context, name)) return;
  const { predictions } = await builtin.load();
  if (predictions.length === 0) return;
  context.predictions.importPredictions(predictions, "merge");
  setFlag(context, name);
}

async function seedRecords(context: SeedingContext): Promise<void> {
  const name = recordsFlagName(context.build, context.builtin);
  if (flagIsSet(context, name)) return;
  if (context.builtin) await loadBuiltinRecords({ dropSamples: true }, context.builtin);
  else if (await readyForDemoRecords()) await loadDemoRecords(demoRecordCount, { dropSamples: true });
  setFlag(context, name);
}

/**
 * Seeds preset data once per dataset version, at start-up after storage opened:
 * the built-in predictions, then the built-in records (or, in a build without
 * them, 3000 demonstration records into a bare notebook). Each step sets its
 * flag when done; a failing step leaves its flag unset and is tried again on
 * the next start. Never fails.
 *
 * @example
 *   await seedBuiltinData(); // a fresh formal build now holds 1189 records and 4 predictions
 */
export async function seedBuiltinData(context: SeedingContext = defaultContext): Promise<void> {
  if (!context.build.demo && !context.build.seedDemoData) return;
  const { builtin } = context;
  if (builtin) await seedPredictions(context, builtin).catch(() => undefined);
  await seedRecords(context).catch(() => undefined);
}
