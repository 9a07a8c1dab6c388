import type { ReadonlyRecord, Record } from "./record";

/**
 * A deep copy of plain data (objects, arrays, texts, numbers, booleans, null: what
 * records and tags are made of) that shares no mutable state with its source, so
 * that what a back end stores and what it hands out can be changed independently.
 * Written out by hand: for records it is several times faster than structuredClone.
 *
 * @example
 *   const copy = deepCopy(record); copy.tag_ids.push("tag.x"); // record.tag_ids is unchanged
 */
export function deepCopy<T>(value: T): T {
  return copyPlain(value) as T;
}

/**
 * A record of its own, changeable, from one that may be shared.
 *
 * @example
 *   const row = copyRecord((await repository.readAll())[0]); row.tag_ids.push("tag.x");
 */
export function copyRecord(record: ReadonlyRecord): Record {
  return copyPlain(record) as Record;
}

function copyPlain(value: unknown): unknown {
  if (typeof value !== "object" || value === null) return value;
  if (Array.isArray(value)) return value.map(copyPlain);
  const source = value as { [key: string]: unknown };
  const copy: { [key: string]: unknown } = {};
  for (const key in source) {
    if (!Object.hasOwn(source, key)) continue;
    // A member named "__proto__" (JSON.parse makes one) must stay a member, not become the prototype.
    if (key === "__proto__") Object.defineProperty(copy, key, { value: copyPlain(source[key]), enumerable: true, writable: true, configurable: true });
    else copy[key] = copyPlain(source[key]);
  }
  return copy;
}
