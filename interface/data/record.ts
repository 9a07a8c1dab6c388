/** How precisely a record's time is known; a record without a time has "day". */
export type OccurredPrecision = "day" | "minute";

/**
 * One everyday observation, indexed by its number (术（数）, 0–100).
 * Members are listed in the order a new record is stored with.
 *
 * @example
 *   const live: Record = { id: "rec.1", content: "两只鸟", source: null, shu: 18, occurred_at: null,
 *     occurred_precision: "day", derivation: null, tag_ids: [], symbol_ids: [], gua_ids: [],
 *     created_at: "2026-01-01T00:00:00.000Z", updated_at: "2026-01-01T00:00:00.000Z", deleted_at: null };
 */
export interface Record {
  id: string;
  content: string;
  source: string | null;
  shu: number;
  occurred_at: string | null;
  occurred_precision: OccurredPrecision;
  derivation: string | null;
  tag_ids: string[];
  symbol_ids: string[];
  gua_ids: string[];
  created_at: string;
  updated_at: string;
  /** null (or absent) while live; the deletion time once the record is a tombstone. */
  deleted_at?: string | null;
}

/**
 * A stored record as a read-only pass sees it (`readAll`): the back end's own
 * value, shared rather than copied, so nothing may change it, its lists included.
 *
 * @example
 *   const live = (await getRepository().readAll()).filter(isLive).length;
 */
export type ReadonlyRecord = { readonly [Key in keyof Record]: Record[Key] extends string[] ? readonly string[] : Record[Key] };

/**
 * What a page hands to `saveRecord`. Absent id lists keep a changed record's lists;
 * an absent `source` keeps a changed record's source.
 *
 * @example
 *   const input: RecordInput = { content: "两只鸟", shu: 18, occurred_at: null, occurred_precision: "day", derivation: null };
 */
export interface RecordInput {
  content: string;
  shu: number;
  source?: string | null;
  occurred_at: string | null;
  occurred_precision: OccurredPrecision;
  derivation: string | null;
  tag_ids?: string[];
  symbol_ids?: string[];
  gua_ids?: string[];
}

/**
 * A user label, found again by its trimmed name.
 *
 * @example
 *   const tag: Tag = { id: "tag.1", name: "白鹭", color: null, created_at: "2026-01-01T00:00:00.000Z" };
 */
export interface Tag {
  id: string;
  name: string;
  color: null;
  created_at: string;
}

/**
 * Whether a record is live, that is not a tombstone.
 *
 * @example
 *   isLive({ ...record, deleted_at: null }); // true
 */
export function isLive(record: Pick<ReadonlyRecord, "deleted_at">): boolean {
  return record.deleted_at === null || record.deleted_at === undefined;
}

/** The id namespace of preset (built-in and demonstration) records. */
export const STRESS_PREFIX = "stress.";

/**
 * Whether a record id belongs to the preset namespace "stress.".
 *
 * @example
 *   isStressId("stress.0001"); // true
 */
export function isStressId(id: string): boolean {
  return id.startsWith(STRESS_PREFIX);
}
