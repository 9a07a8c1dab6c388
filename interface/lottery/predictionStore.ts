import { withDeploymentSuffix } from "../data/appInfo";
import { pageStorage, readStoredText, writeStoredText, type StorageSource } from "../platform/webStorage";
import { isLotteryKindKey } from "./kinds";
import type { DrawRole, LotteryKindKey } from "./kinds";
import { newPredictionId, slotKey } from "./prediction";
import type { ExportedPrediction, ImportedPrediction, Prediction, PredictionChoices, PredictionSlotChoices } from "./prediction";
import { validatePredictionNumbers } from "./predictionNumbers";

/** Web Storage key of the predictions, before the deployment suffix. */
export const predictionsKey = "lanxi.predictions.v1";

/** Web Storage key of the chosen records, before the deployment suffix. */
export const predictionChoicesKey = "lanxi.prediction-choices.v1";

export interface PredictionStoreOptions {
  /** Gives the storage to use, or nothing when there is none; asked on every access. Default: `localStorage`. */
  storage?: StorageSource;
  /** Turns a key name into the stored key. Default: `withDeploymentSuffix`, read on every access. */
  key?: (name: string) => string;
}

export type ImportMode = "merge" | "replace";

export interface ImportPredictionsResult {
  added: number;
  /** Stored predictions whose numbers, kind, time or chosen records the import changed. */
  updated: number;
  /** Stored predictions the import found exactly as they were, chosen records included. */
  unchanged: number;
  /** The chosen records set by the import, counted only where they differ from the stored ones. */
  choicesRestored: number;
}

/** The operations on the stored predictions and choices; each reads and writes the whole value. */
export interface PredictionStore {
  /**
   * Every valid stored prediction, newest first by `created_at`. Damaged text
   * reads as no predictions; invalid elements and repeated ids are dropped.
   *
   * @example
   *   listPredictions().map((p) => p.created_at); // ["2026-03-02T…", "2026-03-01T…"]
   */
  listPredictions(): Prediction[];

  /**
   * Stores a new prediction in front of the list; throws the validation message for invalid numbers.
   *
   * @example
   *   createPrediction("dlt", [9, 10, 12, 14, 18], [11, 12]).id; // "pred.m7x2k9q01"
   *   createPrediction("dlt", [9], [11]); // throws Error("需要 5 个平码和 2 个特码")
   */
  createPrediction(kind: LotteryKindKey, flat: readonly number[], special: readonly number[], createdAt?: Date): Prediction;

  /**
   * Changes the kind and numbers of a prediction, keeping its id and `created_at`,
   * and forgets the chosen records of every slot whose number changed (all of
   * them when the kind changed). Undefined when no prediction has the id.
   *
   * @example
   *   updatePrediction(id, "dlt", [9, 10, 13, 14, 18], [11, 12]); // slot "flat-2" loses its choice
   */
  updatePrediction(id: string, kind: LotteryKindKey, flat: readonly number[], special: readonly number[]): Prediction | undefined;

  /**
   * Removes a prediction and its choices; false when no prediction has the id.
   *
   * @example
   *   deletePrediction("pred.unknown"); // false
   */
  deletePrediction(id: string): boolean;

  /**
   * Every prediction, newest first, with a copy of its chosen records.
   *
   * @example
   *   exportPredictions()[0]?.choices; // { "flat-0": "rec.…" } or {}
   */
  exportPredictions(): ExportedPrediction[];

  /**
   * Takes in checked predictions: `merge` (default) keeps the stored ones and
   * overwrites those with the same id, `replace` starts from nothing. An item's
   * `choices` replace that prediction's choices; an empty map removes them. An
   * item equal to the stored prediction, with no choices or the stored ones,
   * counts as unchanged.
   *
   * @example
   *   importPredictions([item], "merge"); // { added: 1, updated: 0, unchanged: 0, choicesRestored: 2 }
   *   importPredictions([item], "merge"); // again: { added: 0, updated: 0, unchanged: 1, choicesRestored: 0 }
   */
  importPredictions(items: readonly ImportedPrediction[], mode?: ImportMode): ImportPredictionsResult;

  /**
   * The stored choices, damaged parts dropped.
   *
   * @example
   *   readPredictionChoices(); // { "pred.m7x2k9q01": { "special-0": "rec.…" } }
   */
  readPredictionChoices(): PredictionChoices;

  /**
   * Chooses a record for one slot, or forgets the slot's choice when `recordId` is nothing.
   *
   * @example
   *   setPredictionChoice("pred.m7x2k9q01", slotKey("flat", 0), "rec.…");
   */
  setPredictionChoice(predictionId: string, slot: string, recordId?: string | null): void;
}

/** Choices while they are worked on; maps keep odd ids such as "__proto__" harmless. */
type ChoiceMap = Map<string, Map<string, string>>;

function parseJson(text: string | undefined): unknown {
  if (!text) return undefined;
  try {
    return JSON.parse(text) as unknown;
  } catch {
    return undefined;
  }
}

function isPlainObject(value: unknown): value is { [key: string]: unknown } {
  return typeof value === "object" && value !== null && !Array.isArray(value);
}

function isNumberList(value: unknown): value is number[] {
  return Array.isArray(value) && value.every((element) => typeof element === "number");
}

/** A stored element reduced to the five fields, or undefined when it breaks any rule. */
function toPrediction(value: unknown): Prediction | undefined {
  if (!isPlainObject(value)) return undefined;
  const { id, type, flat, special, created_at } = value;
  if (typeof id !== "string" || !isLotteryKindKey(type)) return undefined;
  if (!isNumberList(flat) || !isNumberList(special)) return undefined;
  if (typeof created_at !== "string" || Number.isNaN(Date.parse(created_at))) return undefined;
  if (validatePredictionNumbers(type, flat, special) !== undefined) return undefined;
  return { id, type, flat: [...flat], special: [...special], created_at };
}

function newestFirst(a: Prediction, b: Prediction): number {
  return a.created_at < b.created_at ? 1 : a.created_at > b.created_at ? -1 : 0;
}

function parsePredictions(text: string | undefined): Prediction[] {
  const value = parseJson(text);
  if (!Array.isArray(value)) return [];
  const seen = new Set<string>();
  const predictions: Prediction[] = [];
  for (const element of value) {
    const prediction = toPrediction(element);
    if (!prediction || seen.has(prediction.id)) continue;
    seen.add(prediction.id);
    predictions.push(prediction);
  }
  return predictions.sort(newestFirst);
}

function parseChoices(text: string | undefined): ChoiceMap {
  const choices: ChoiceMap = new Map();
  const value = parseJson(text);
  if (!isPlainObject(value)) return choices;
  for (const [predictionId, slots] of Object.entries(value)) {
    if (!isPlainObject(slots)) continue;
    const kept = new Map<string, string>();
    for (const [slot, recordId] of Object.entries(slots)) {
      if (typeof recordId === "string" && recordId !== "") kept.set(slot, recordId);
    }
    if (kept.size > 0) choices.set(predictionId, kept);
  }
  return choices;
}

function toSlotObject(slots: ReadonlyMap<string, string> | undefined): PredictionSlotChoices {
  return Object.fromEntries(slots ?? []);
}

function toChoicesObject(choices: ChoiceMap): PredictionChoices {
  return Object.fromEntries([...choices].map(([predictionId, slots]) => [predictionId, toSlotObject(slots)]));
}

function onlyFiveFields({ id, type, flat, special, created_at }: Prediction): Prediction {
  return { id, type, flat: [...flat], special: [...special], created_at };
}

function sameNumbers(a: readonly number[], b: readonly number[]): boolean {
  return a.length === b.length && a.every((number, index) => number === b[index]);
}

/** Whether two predictions have the same five fields; the numbers' order is part of them. */
function samePrediction(a: Prediction, b: Prediction): boolean {
  return a.id === b.id && a.type === b.type && a.created_at === b.created_at && sameNumbers(a.flat, b.flat) && sameNumbers(a.special, b.special);
}

/** Whether a prediction's stored choices (none when absent) are exactly these slots. */
function sameSlots(stored: ReadonlyMap<string, string> | undefined, slots: ReadonlyMap<string, string>): boolean {
  if ((stored?.size ?? 0) !== slots.size) return false;
  return [...slots].every(([slot, recordId]) => stored?.get(slot) === recordId);
}

function checkNumbers(kind: LotteryKindKey, flat: readonly number[], special: readonly number[]): void {
  const problem = validatePredictionNumbers(kind, flat, special);
  if (problem !== undefined) throw new Error(problem);
}

/** Drops the choice of every slot whose number differs between the two lists. */
function dropChangedSlots(slots: Map<string, string>, role: DrawRole, before: readonly number[], after: readonly number[]): void {
  for (let index = 0; index < Math.max(before.length, after.length); index += 1) {
    if (before[index] !== after[index]) slots.delete(slotKey(role, index));
  }
}

/**
 * A prediction store over the given storage. The store remembers the last text
 * it wrote under each key and reads that back whenever the storage is missing or
 * throws, so that without Web Storage the predictions last as long as the page.
 *
 * @example
 *   const store = createPredictionStore({ storage: () => memoryStorage, key: withDeploymentSuffix });
 *   store.createPrediction("dlt", [9, 10, 12, 14, 18], [11, 12]);
 *   store.listPredictions().length; // 1
 */
export function createPredictionStore(options: PredictionStoreOptions = {}): PredictionStore {
  const storage = options.storage ?? pageStorage;
  const keyOf = options.key ?? withDeploymentSuffix;
  const remembered = new Map<string, string>();
  // Keys whose last write did not reach the storage: their remembered text is newer than the stored one.
  const unsaved = new Set<string>();

  function readText(name: string): string | undefined {
    const key = keyOf(name);
    if (unsaved.has(key)) return remembered.get(key);
    // A missing or refusing storage reads as the text this page last wrote.
    return readStoredText(key, storage) ?? remembered.get(key);
  }

  function writeText(name: string, text: string): void {
    const key = keyOf(name);
    remembered.set(key, text);
    if (writeStoredText(key, text, storage)) unsaved.delete(key);
    else unsaved.add(key);
  }

  const readList = () => parsePredictions(readText(predictionsKey));
  const writeList = (list: readonly Prediction[]) => writeText(predictionsKey, JSON.stringify(list.map(onlyFiveFields)));
  const readChoices = () => parseChoices(readText(predictionChoicesKey));
  const writeChoices = (choices: ChoiceMap) => writeText(predictionChoicesKey, JSON.stringify(toChoicesObject(choices)));

  return {
    listPredictions: readList,

    createPrediction(kind, flat, special, createdAt = new Date()) {
      checkNumbers(kind, flat, special);
      const prediction: Prediction = {
        id: newPredictionId(),
        type: kind,
        flat: [...flat],
        special: [...special],
        created_at: createdAt.toISOString(),
      };
      writeList([prediction, ...readList()]);
      return onlyFiveFields(prediction);
    },

    updatePrediction(id, kind, flat, special) {
      checkNumbers(kind, flat, special);
      const list = readList();
      const index = list.findIndex((prediction) => prediction.id === id);
      const old = list[index];
      if (!old) return undefined;
      const updated: Prediction = { id, type: kind, flat: [...flat], special: [...special], created_at: old.created_at };
      list[index] = updated;
      writeList(list);

      const choices = readChoices();
      const slots = choices.get(id);
      if (slots) {
        // Another kind makes every chosen record meaningless; the same kind keeps the slots whose number stayed.
        if (old.type !== kind) {
          slots.clear();
        } else {
          dropChangedSlots(slots, "flat", old.flat, updated.flat);
          dropChangedSlots(slots, "special", old.special, updated.special);
        }
        if (slots.size === 0) choices.delete(id);
        writeChoices(choices);
      }
      return onlyFiveFields(updated);
    },

    deletePrediction(id) {
      const list = readList();
      const kept = list.filter((prediction) => prediction.id !== id);
      if (kept.length === list.length) return false;
      writeList(kept);
      const choices = readChoices();
      if (choices.delete(id)) writeChoices(choices);
      return true;
    },

    exportPredictions() {
      const choices = readChoices();
      return readList().map((prediction) => ({ ...prediction, choices: toSlotObject(choices.get(prediction.id)) }));
    },

    importPredictions(items, mode = "merge") {
      const replace = mode === "replace";
      const byId = new Map<string, Prediction>(replace ? [] : readList().map((prediction) => [prediction.id, prediction]));
      const choices: ChoiceMap = replace ? new Map() : readChoices();
      const counts = { added: 0, updated: 0, unchanged: 0, choicesRestored: 0 };
      // Each key is written only when something in it changed (always when replacing), so that a
      // file read back over what it came from leaves the stored texts as they were.
      let listChanged = replace;
      let choicesChanged = replace;
      for (const item of items) {
        const stored = byId.get(item.id);
        const fieldsChanged = !stored || !samePrediction(stored, item);
        const carried = item.choices == null ? undefined : new Map(Object.entries(item.choices));
        const slotsChanged = carried !== undefined && !sameSlots(choices.get(item.id), carried);
        if (fieldsChanged) {
          byId.set(item.id, onlyFiveFields(item));
          listChanged = true;
        }
        if (carried && slotsChanged) {
          if (carried.size === 0) choices.delete(item.id);
          else choices.set(item.id, carried);
          counts.choicesRestored += carried.size;
          choicesChanged = true;
        }
        if (!stored) counts.added += 1;
        else if (fieldsChanged || slotsChanged) counts.updated += 1;
        else counts.unchanged += 1;
      }
      if (listChanged) writeList([...byId.values()]);
      if (choicesChanged) writeChoices(choices);
      return counts;
    },

    readPredictionChoices: () => toChoicesObject(readChoices()),

    setPredictionChoice(predictionId, slot, recordId) {
      const choices = readChoices();
      const slots = new Map(choices.get(predictionId));
      if (recordId) slots.set(slot, recordId);
      else slots.delete(slot);
      if (slots.size > 0) choices.set(predictionId, slots);
      else choices.delete(predictionId);
      writeChoices(choices);
    },
  };
}

// The page's own store over `localStorage` and this deployment's keys, both looked up on every access.
const pageStore = createPredictionStore();

export const {
  listPredictions,
  createPrediction,
  updatePrediction,
  deletePrediction,
  exportPredictions,
  importPredictions,
  readPredictionChoices,
  setPredictionChoice,
} = pageStore;
