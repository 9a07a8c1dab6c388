// The record editor's form: its check, and the changes it makes to the open document.

import type { Row } from "./rows";

export interface RecordDraft {
  content: string;
  shu: string;
  date: string;
  tags: string;
  symbols: string;
  guas: string;
  derivation: string;
}

export interface RecordFields {
  content: string;
  shu: number;
  date: string;
  tags: string[];
  symbols: string[];
  guas: string[];
  derivation: string;
}

export type FormCheck = { ok: true; fields: RecordFields } | { ok: false; error: string };

export const readOnlySaveMessage = "这份文件正在被别人编辑，不能保存";
export const missingRecordMessage = "这条记录不存在了，请刷新";

/**
 * The form pre-filled from a row, or empty for a new record.
 * @example draftOf(row).tags === "鸟、晨间"
 */
export function draftOf(row: Row | null): RecordDraft {
  if (!row) return { content: "", shu: "", date: "", tags: "", symbols: "", guas: "", derivation: "" };
  return {
    content: row.content,
    shu: String(row.shu),
    date: row.date,
    tags: row.tags.join("、"),
    symbols: row.symbols.join("、"),
    guas: row.guas.join("、"),
    derivation: row.derivation,
  };
}

/**
 * A list field split at "、", ",", "，" and white space, without empty parts.
 * @example splitList(" 鸟、晨间,  风，雨 ") → ["鸟", "晨间", "风", "雨"]
 */
export function splitList(text: string): string[] {
  return text
    .split(/[、,，\s]+/u)
    .map((part) => part.trim())
    .filter((part) => part !== "");
}

/**
 * The form's check, in the order the user is told.
 * @example checkDraft({ ...draft, shu: "101" }, false) → { ok: false, error: "术（数）只能是 0–100 的整数" }
 */
export function checkDraft(draft: RecordDraft, readOnly: boolean): FormCheck {
  if (readOnly) return { ok: false, error: readOnlySaveMessage };
  const content = draft.content.trim();
  if (content === "") return { ok: false, error: "内容不能为空" };
  const shu = draft.shu.trim();
  if (!/^[0-9]+$/.test(shu) || Number(shu) > 100) return { ok: false, error: "术（数）只能是 0–100 的整数" };
  return {
    ok: true,
    fields: {
      content,
      shu: Number(shu),
      date: draft.date.trim(),
      tags: splitList(draft.tags),
      symbols: splitList(draft.symbols),
      guas: splitList(draft.guas),
      derivation: draft.derivation.trim(),
    },
  };
}

type Entry = Record<string, unknown>;

function recordsOf(document: Entry): unknown[] {
  if (!Array.isArray(document.records)) document.records = [];
  return document.records as unknown[];
}

function liveEntry(document: Entry, index: number): Entry | null {
  const entry = recordsOf(document)[index];
  if (typeof entry !== "object" || entry === null || Array.isArray(entry)) return null;
  return entry as Entry;
}

/**
 * Appends a new record to the document.
 * @example appendRecord(doc, fields, "2026-10-24T08:00:00.000Z", "web.0123456789ab")
 */
export function appendRecord(document: Entry, fields: RecordFields, now: string, id: string): void {
  const entry: Entry = {
    id,
    content: fields.content,
    shu: fields.shu,
    tags: fields.tags,
    symbols: fields.symbols,
    guas: fields.guas,
    created_at: now,
    updated_at: now,
    deleted_at: null,
  };
  if (fields.date !== "") entry.date = fields.date;
  if (fields.derivation !== "") entry.derivation = fields.derivation;
  recordsOf(document).push(entry);
}

/**
 * Changes the record at `index` in place, keeping every key the form does not edit.
 * Answers the message to show when the record is gone, else null.
 */
export function updateRecord(document: Entry, index: number, fields: RecordFields, now: string): string | null {
  const entry = liveEntry(document, index);
  if (!entry) return missingRecordMessage;
  entry.content = fields.content;
  entry.shu = fields.shu;
  entry.tags = fields.tags;
  entry.symbols = fields.symbols;
  entry.guas = fields.guas;
  // Optional texts are left out rather than kept empty.
  if (fields.date === "") delete entry.date;
  else entry.date = fields.date;
  if (fields.derivation === "") delete entry.derivation;
  else entry.derivation = fields.derivation;
  entry.updated_at = now;
  return null;
}

/** Marks the record at `index` deleted (a tombstone); answers the message when it is gone, else null. */
export function tombstoneRecord(document: Entry, index: number, now: string): string | null {
  const entry = liveEntry(document, index);
  if (!entry) return missingRecordMessage;
  entry.deleted_at = now;
  entry.updated_at = now;
  return null;
}

/**
 * A new record's id: "web." and twelve hexadecimal digits.
 * @example newRecordId(() => "0123456789ab") === "web.0123456789ab"
 */
export function newRecordId(random: () => string): string {
  return `web.${random().slice(0, 12)}`;
}
