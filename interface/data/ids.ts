/** A random version-4 UUID, or the fallback of milliseconds and random digits in base 36. */
function randomPart(): string {
  const uuid = globalThis.crypto?.randomUUID;
  if (typeof uuid === "function") return uuid.call(globalThis.crypto);
  return Date.now().toString(36) + Math.random().toString(36).slice(2, 8);
}

/**
 * A fresh id for a record the user writes.
 *
 * @example
 *   newRecordId(); // "rec.3f2c9a1e-5b7d-4c1a-9e0f-2a4b6c8d0e1f"
 */
export function newRecordId(): string {
  return `rec.${randomPart()}`;
}

/**
 * A fresh id for a tag.
 *
 * @example
 *   newTagId(); // "tag.8a1b…"
 */
export function newTagId(): string {
  return `tag.${randomPart()}`;
}
