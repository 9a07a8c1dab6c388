import type { Record } from "../data/record";
import type { DrawRole, LotteryKindKey } from "./kinds";
import { lotteryKinds } from "./kinds";
import { slotKey } from "./prediction";
import type { Prediction, PredictionChoices } from "./prediction";
import { findPredictionSources } from "./predictionSources";
import { twoDigits } from "./twoDigits";

/** The list's filter: every prediction, or those of one kind. */
export type PredictionFilter = "all" | LotteryKindKey;

/** One number place of a prediction. */
export interface PredictionPlace {
  slot: string;
  role: DrawRole;
  number: number;
  /** The two-digit form of the number. */
  text: string;
  /** The record id stored as this place's choice, if any. */
  choice: string | undefined;
}

/** A place of the detail with its supporting records. */
export interface PredictionSection extends PredictionPlace {
  sources: Record[];
  /** The chosen record when the stored choice names one of the sources; otherwise none. */
  chosen: Record | undefined;
}

function localParts(date: Date) {
  const two = (value: number) => String(value).padStart(2, "0");
  return {
    year: String(date.getFullYear()).padStart(4, "0"),
    rest: `${two(date.getMonth() + 1)}-${two(date.getDate())} ${two(date.getHours())}:${two(date.getMinutes())}`,
  };
}

/**
 * A time in local time: "full" is year-month-day hour:minute; "short" drops the
 * year and its hyphen within the current year. A text that is no time stays as it is.
 *
 * @example
 *   predictionTimeText("2026-03-06T22:40:00.000Z", "full");  // "2026-03-07 06:40" at UTC+8
 *   predictionTimeText("2026-03-06T22:40:00.000Z", "short"); // "03-07 06:40" during 2026
 */
export function predictionTimeText(iso: string, form: "full" | "short", now: Date = new Date()): string {
  const date = new Date(iso);
  if (Number.isNaN(date.getTime())) return iso;
  const { year, rest } = localParts(date);
  return form === "short" && date.getFullYear() === now.getFullYear() ? rest : `${year}-${rest}`;
}

/**
 * The time a supporting record shows: its `occurred_at` in full form. A day-precision
 * time holds no clock time of its own, so it shows its calendar date alone.
 *
 * @example
 *   sourceTimeText({ occurred_at: "2026-03-05T12:00:00.000Z", occurred_precision: "day" }); // "2026-03-05"
 *   sourceTimeText({ occurred_at: null, occurred_precision: "day" });                       // ""
 */
export function sourceTimeText(record: Pick<Record, "occurred_at" | "occurred_precision">): string {
  if (record.occurred_at === null) return "";
  return record.occurred_precision === "day" ? record.occurred_at.slice(0, 10) : predictionTimeText(record.occurred_at, "full");
}

/**
 * The number of predictions under each filter chip.
 *
 * @example
 *   predictionCounts(predictions); // { all: 4, aomen: 1, hk: 1, fc: 1, dlt: 1 }
 */
export function predictionCounts(predictions: readonly Prediction[]): { [filter in PredictionFilter]: number } {
  const counts = { all: predictions.length, aomen: 0, hk: 0, fc: 0, dlt: 0 };
  for (const prediction of predictions) counts[prediction.type] += 1;
  return counts;
}

/**
 * The predictions a filter shows, in the order given.
 *
 * @example
 *   filterPredictions(predictions, "dlt").every((p) => p.type === "dlt"); // true
 */
export function filterPredictions(predictions: readonly Prediction[], filter: PredictionFilter): Prediction[] {
  return filter === "all" ? [...predictions] : predictions.filter((prediction) => prediction.type === filter);
}

/**
 * The number places of a prediction, 平码 first, each with its stored choice.
 *
 * @example
 *   predictionPlaces(prediction, choices).map((place) => place.slot); // ["flat-0", …, "special-0"]
 */
export function predictionPlaces(prediction: Prediction, choices: PredictionChoices): PredictionPlace[] {
  const slots = choices[prediction.id] ?? {};
  const places = (role: DrawRole, numbers: readonly number[]) =>
    numbers.map((number, index): PredictionPlace => {
      const slot = slotKey(role, index);
      return { slot, role, number, text: twoDigits(number), choice: Object.hasOwn(slots, slot) ? slots[slot] : undefined };
    });
  return [...places("flat", prediction.flat), ...places("special", prediction.special)];
}

/**
 * The detail's sections: every place with its supporting records among the live
 * records, and the chosen one when the stored choice names one of them.
 *
 * @example
 *   predictionSections(prediction, records, choices)[5]?.chosen?.id; // "stress.builtin.1183"
 */
export function predictionSections(prediction: Prediction, records: readonly Record[], choices: PredictionChoices): PredictionSection[] {
  return predictionPlaces(prediction, choices).map((place) => {
    const sources = findPredictionSources(records, prediction.type, place.role, place.number);
    return { ...place, sources, chosen: sources.find((row) => row.id === place.choice) };
  });
}

/**
 * The count shown on a section's head.
 *
 * @example
 *   sourceCountText(3); // "3 条来源"
 *   sourceCountText(0); // "暂无来源"
 */
export function sourceCountText(count: number): string {
  return count === 0 ? "暂无来源" : `${count} 条来源`;
}

/** The filter chips in their order: "全部", then the four kinds. */
export const predictionFilters: readonly PredictionFilter[] = ["all", ...lotteryKinds.map((kind) => kind.key)];
