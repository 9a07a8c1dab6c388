/**
 * A deep copy that shares no mutable state with its source, so that what a back
 * end stores and what it hands out can be changed independently.
 *
 * @example
 *   const copy = deepCopy(record); copy.tag_ids.push("tag.x"); // record.tag_ids is unchanged
 */
export function deepCopy<T>(value: T): T {
  return structuredClone(value);
}
