import type { DrawRole, LotteryKindKey } from "./kinds";

/** A set of numbers worked out for one lottery kind, kept so each number can be traced to its records. */
export interface Prediction {
  /** "pred." + the creation time in milliseconds in base 36 + a per-page counter in base 36. */
  id: string;
  type: LotteryKindKey;
  /** The 平码 in the order entered. */
  flat: number[];
  /** The 特码 in the order entered. */
  special: number[];
  /** ISO 8601 UTC time of creation; an edit never changes it. */
  created_at: string;
}

/** For one prediction: slot key ("flat-0", "special-1", …) → id of the chosen record. */
export interface PredictionSlotChoices {
  [slotKey: string]: string;
}

/** Prediction id → its chosen records. A prediction with no chosen slot has no entry. */
export interface PredictionChoices {
  [predictionId: string]: PredictionSlotChoices;
}

/** A prediction as exported, with a copy of its slot map (empty when nothing is chosen). */
export interface ExportedPrediction extends Prediction {
  choices: PredictionSlotChoices;
}

/** A prediction as handed to the import, which may carry the choices to restore. */
export interface ImportedPrediction extends Prediction {
  choices?: PredictionSlotChoices | null;
}

/**
 * The key of one number place of a prediction: its part and 0-based index.
 *
 * @example
 *   slotKey("flat", 2);    // "flat-2"
 *   slotKey("special", 0); // "special-0"
 */
export function slotKey(role: DrawRole, index: number): string {
  return `${role}-${index}`;
}

// Counts the ids handed out since the interface loaded; increased before each use.
let idCounter = 0;

/**
 * A new prediction id. Two ids made in the same millisecond differ by the counter.
 *
 * @example
 *   newPredictionId(1700000000000); // "pred.loyw3v281" (first id of the page load)
 */
export function newPredictionId(now: number = Date.now()): string {
  idCounter += 1;
  return `pred.${now.toString(36)}${idCounter.toString(36)}`;
}
