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
 * The first `count` records in list order, exactly as `[...records].sort(compareRecords)`
 * would begin (records that compare equal keep their order), without sorting them
 * all: a start shows the first page of a large notebook before it orders the rest.
 *
 * @example
 *   firstInListOrder(records, 50); // the same 50 records as [...records].sort(compareRecords).slice(0, 50)
 */
export function firstInListOrder<Item extends ReadonlyRecord>(records: readonly Item[], count: number): Item[] {
  const first: Item[] = [];
  if (count <= 0) return first;
  // From the end: a notebook grows by appending, so its latest records come first and most others
  // then fall behind the last one kept at one comparison. Walking backwards, a record equal to
  // ones kept was stored before them, so it goes in front of them.
  for (let index = records.length - 1; index >= 0; index -= 1) {
    const record = records[index] as Item;
    const last = first[first.length - 1];
    if (first.length === count && last !== undefined && compareRecords(record, last) > 0) continue;
    let low = 0;
    let high = first.length;
    while (low < high) {
      const middle = (low + high) >> 1;
      if (compareRecords(record, first[middle] as Item) <= 0) high = middle;
      else low = middle + 1;
    }
    first.splice(low, 0, record);
    if (first.length > count) first.pop();
  }
  return first;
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
