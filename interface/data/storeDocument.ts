import type { Record, Tag } from "./record";
import { nowIso } from "./time";

export const STORE_FORMAT = "lanxi-store";
export const STORE_VERSION = 1;

/**
 * The desktop data file `store.json`: the whole notebook as one JSON object.
 *
 * @example
 *   JSON.stringify(newStoreDocument("2026-03-05T08:00:00.000Z"));
 *   // {"format":"lanxi-store","version":1,"records":[],"tags":[],"updated_at":"2026-03-05T08:00:00.000Z"}
 */
export interface StoreDocument {
  format: typeof STORE_FORMAT;
  version: typeof STORE_VERSION;
  records: Record[];
  tags: Tag[];
  updated_at: string;
}

/** The label of the data file in error messages. */
export const STORE_LABEL = "桌面数据文件";
/** The label of the backup copy in error messages. */
export const BACKUP_LABEL = "桌面数据备份";

/**
 * A new, empty document. Members are created in the order they are written.
 *
 * @example
 *   newStoreDocument(nowIso()).records; // []
 */
export function newStoreDocument(updatedAt: string): StoreDocument {
  return { format: STORE_FORMAT, version: STORE_VERSION, records: [], tags: [], updated_at: updatedAt };
}

/**
 * Reads a data file's text. Single records and tags are taken as they are; other
 * members are dropped; a missing `updated_at` becomes `now`.
 * Throws "{label} 不是有效的 JSON" or "{label} 不是澄川札记的桌面数据文件".
 *
 * @example
 *   parseStoreDocument('{"format":"lanxi-store","version":1,"records":[],"tags":[]}', STORE_LABEL).records; // []
 *   parseStoreDocument("{}", STORE_LABEL); // throws "桌面数据文件 不是澄川札记的桌面数据文件"
 */
export function parseStoreDocument(text: string, label: string, now: string = nowIso()): StoreDocument {
  let value: unknown;
  try {
    // A text editor may have put a byte-order mark before it; RFC 8259 lets a reader ignore one.
    value = JSON.parse(text.startsWith("\uFEFF") ? text.slice(1) : text);
  } catch {
    throw new Error(`${label} 不是有效的 JSON`);
  }
  if (!isStoreShape(value)) throw new Error(`${label} 不是澄川札记的桌面数据文件`);
  const document = newStoreDocument(typeof value.updated_at === "string" ? value.updated_at : now);
  document.records = value.records as Record[];
  document.tags = value.tags as Tag[];
  return document;
}

interface StoreShape {
  records: unknown[];
  tags: unknown[];
  updated_at?: unknown;
}

function isStoreShape(value: unknown): value is StoreShape {
  if (typeof value !== "object" || value === null || Array.isArray(value)) return false;
  const object = value as { [key: string]: unknown };
  return object.format === STORE_FORMAT && object.version === STORE_VERSION && Array.isArray(object.records) && Array.isArray(object.tags);
}
