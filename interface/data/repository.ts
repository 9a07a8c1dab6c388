import type { ReadonlyRecord, Record, Tag } from "./record";

/**
 * The storage of records; every back end offers these operations and hands out
 * and stores deep copies, except `readAll`, which is for passes that only read.
 *
 * @example
 *   const repository: RecordRepository = new MemoryStore();
 *   await repository.put(record);
 *   (await repository.get(record.id))?.content;
 */
export interface RecordRepository {
  /** Every stored record, tombstones included, in the back end's order. */
  all(): Promise<Record[]>;
  /**
   * The records of `all`, in its order, without copying them: counts, indexes,
   * exports and start-up corrections walk them; a page receives copies instead.
   * The list is the caller's own, the records in it are not.
   */
  readAll(): Promise<readonly ReadonlyRecord[]>;
  get(id: string): Promise<Record | null>;
  /** Inserts (a copy), or replaces the record with the same id. */
  put(record: ReadonlyRecord): Promise<void>;
  /** As `put` for each, written together. */
  putMany(records: readonly ReadonlyRecord[]): Promise<void>;
  /** Afterwards exactly these records (copies of them) are stored. */
  replaceAll(records: readonly ReadonlyRecord[]): Promise<void>;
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
