import type { Record, Tag } from "./record";

/**
 * The storage of records; every back end offers these operations and hands out
 * and stores deep copies.
 *
 * @example
 *   const repository: RecordRepository = new MemoryStore();
 *   await repository.put(record);
 *   (await repository.get(record.id))?.content;
 */
export interface RecordRepository {
  /** Every stored record, tombstones included, in the back end's order. */
  all(): Promise<Record[]>;
  get(id: string): Promise<Record | null>;
  /** Inserts, or replaces the record with the same id. */
  put(record: Record): Promise<void>;
  /** As `put` for each, written together. */
  putMany(records: readonly Record[]): Promise<void>;
  /** Afterwards exactly these records are stored. */
  replaceAll(records: readonly Record[]): Promise<void>;
}

/**
 * The storage of tags, kept by the same back end as the records.
 *
 * @example
 *   await tags.putTags([{ id: "tag.1", name: "白鹭", color: null, created_at: now }]);
 */
export interface TagRepository {
  allTags(): Promise<Tag[]>;
  /** Each tag is inserted or replaces the tag with the same id; an empty list writes nothing. */
  putTags(tags: readonly Tag[]): Promise<void>;
}

/** A back end: the record store and the tag store in one. */
export type StorageBackend = RecordRepository & TagRepository;
