import { isLive, type ReadonlyRecord } from "./record";

// Pure helpers over records already in hand: nothing here reaches a storage back end.

/**
 * The list order: later time first (`occurred_at`, else `created_at`), then
 * smaller id first.
 *
 * @example
 *   records.sort(compareRecords);
 */
export function compareRecords(a: ReadonlyRecord, b: ReadonlyRecord): number {
  const keyA = a.occurred_at ?? a.created_at;
  const keyB = b.occurred_at ?? b.created_at;
  if (keyA !== keyB) return keyA > keyB ? -1 : 1;
  if (a.id === b.id) return 0;
  return a.id < b.id ? -1 : 1;
}

/**
 * For one source text, which record each number comes from: walking the records
 * in the given order, the first live record with exactly that source wins its `shu`.
 *
 * @example
 *   sourceIndex(records, "香术特码 07").get(7); // "rec.…"
 */
export function sourceIndex(records: readonly ReadonlyRecord[], source: string | null | undefined): Map<number, string> {
  const index = new Map<number, string>();
  if (!source) return index;
  for (const record of records) {
    if (!isLive(record) || record.source !== source || index.has(record.shu)) continue;
    index.set(record.shu, record.id);
  }
  return index;
}
