/** How precisely a record's time is known; a record without a time has "day". */
export type OccurredPrecision = "day" | "minute";

/**
 * One everyday observation, indexed by its number (术（数）, 0–100).
 * Members are listed in the order a new record is stored with.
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

/** A user label, found again by its trimmed name. */
export interface Tag {
  id: string;
  name: string;
  color: null;
  created_at: string;
}
