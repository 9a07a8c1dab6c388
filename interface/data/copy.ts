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
  // A spread copies the own members in one step (records share one shape, which the
  // engines copy fast) and keeps a member named "__proto__" (JSON.parse makes one) a
  // member; only the members that hold objects are copied again.
  const copy: { [key: string]: unknown } = { ...value };
  for (const key of Object.keys(copy)) {
    const member = copy[key];
    if (typeof member !== "object" || member === null) continue;
    if (key === "__proto__") Object.defineProperty(copy, key, { value: copyPlain(member), enumerable: true, writable: true, configurable: true });
    else copy[key] = copyPlain(member);
  }
  return copy;
}
