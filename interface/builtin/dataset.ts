import type { Record } from "../data/record";
import { dayPrecisionNoon } from "../data/time";
import type { ImportedPrediction } from "../lottery/prediction";

/** A built-in record as the dataset holds it: a stored record without `source`, plus the id of its source. */
export type BuiltinRecord = Omit<Record, "source"> & { source_id: string };

/** A built-in prediction with the records chosen for its numbers. */
export type BuiltinPrediction = ImportedPrediction & { choices: { [slot: string]: string } };

/**
 * The preset data a fresh installation receives: worked example records, the
 * draw-number source texts they refer to, and example predictions. Each stamp
 * names its part's version; a new stamp seeds once more.
 *
 * @example
 *   const dataset: BuiltinDataset = await loadBuiltinDataset();
 *   dataset.sources["src.001"]; // "澳术平码 01"
 */
export interface BuiltinDataset {
  /** The record count, "-" and a compact UTC time of the dataset. */
  recordsStamp: string;
  /** Source id ("src.001" …) → its draw-number text. */
  sources: { [sourceId: string]: string };
  records: BuiltinRecord[];
  predictions: BuiltinPrediction[];
  /** The prediction count, "-" and eight hexadecimal digits identifying the set. */
  predictionsStamp: string;
}

/** The stamp of the built-in records; part of the records flag's key. */
export const builtinRecordsStamp = "1189-2026-12-06T100000000Z";

/** The stamp of the built-in predictions; part of the predictions flag's key. */
export const builtinPredictionsStamp = "4-fc99a068";

/**
 * The built-in dataset of this build. It is loaded on demand, so that the
 * starts after the first do not pay for parsing it.
 *
 * @example
 *   (await loadBuiltinDataset()).records.length; // 1189
 */
export async function loadBuiltinDataset(): Promise<BuiltinDataset> {
  const module = await import("./builtinDataset.json");
  return module.default as unknown as BuiltinDataset;
}

/**
 * A built-in record as stored: its `source` is the text of its source id (null
 * when the map has none), and it keeps `source_id` as well. A day-precision time
 * is stored as noon UTC of its local date, as start-up would correct it, keeping
 * the dataset's `updated_at`: the first session then shows the right days, and
 * the next start finds nothing to correct and writes nothing.
 *
 * @example
 *   storedBuiltinRecord(dataset.records[0]!, dataset.sources).source; // "澳术平码 01"
 *   storedBuiltinRecord(dataset.records[0]!, dataset.sources).occurred_at; // "2026-11-10T12:00:00.000Z" (08:30 UTC, in UTC+8 too)
 */
export function storedBuiltinRecord(row: BuiltinRecord, sources: BuiltinDataset["sources"]): Record & { source_id: string } {
  const { id, content, shu, source_id, ...rest } = row;
  const source = Object.hasOwn(sources, source_id) ? (sources[source_id] ?? null) : null;
  return {
    id,
    content,
    source,
    shu,
    occurred_at: rest.occurred_precision === "day" && rest.occurred_at !== null ? (dayPrecisionNoon(rest.occurred_at) ?? rest.occurred_at) : rest.occurred_at,
    occurred_precision: rest.occurred_precision,
    derivation: rest.derivation,
    tag_ids: [...rest.tag_ids],
    symbol_ids: [...rest.symbol_ids],
    gua_ids: [...rest.gua_ids],
    created_at: rest.created_at,
    updated_at: rest.updated_at,
    deleted_at: rest.deleted_at ?? null,
    source_id,
  };
}
