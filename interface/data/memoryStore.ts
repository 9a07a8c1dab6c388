import { copyRecord, deepCopy } from "./copy";
import type { ReadonlyRecord, Record, Tag } from "./record";
import type { StorageBackend } from "./repository";

/**
 * The back end for pages without an indexed database, and the test double for
 * code above the repository. Maps keep the order of first insertion; a replaced
 * entry keeps its place. Nothing survives a reload.
 *
 * @example
 *   const store = new MemoryStore();
 *   await store.putMany([a, b]);
 *   (await store.all()).map((r) => r.id); // [a.id, b.id]
 */
export class MemoryStore implements StorageBackend {
  private readonly records = new Map<string, Record>();
  private readonly tags = new Map<string, Tag>();

  async all(): Promise<Record[]> {
    return [...this.records.values()].map(copyRecord);
  }

  async readAll(): Promise<readonly ReadonlyRecord[]> {
    return [...this.records.values()];
  }

  async get(id: string): Promise<Record | null> {
    const record = this.records.get(id);
    return record ? deepCopy(record) : null;
  }

  async put(record: ReadonlyRecord): Promise<void> {
    this.records.set(record.id, copyRecord(record));
  }

  async putMany(records: readonly ReadonlyRecord[]): Promise<void> {
    for (const record of records) this.records.set(record.id, copyRecord(record));
  }

  async replaceAll(records: readonly ReadonlyRecord[]): Promise<void> {
    this.records.clear();
    await this.putMany(records);
  }

  async allTags(): Promise<Tag[]> {
    return [...this.tags.values()].map(deepCopy);
  }

  async putTags(tags: readonly Tag[]): Promise<void> {
    for (const tag of tags) this.tags.set(tag.id, deepCopy(tag));
  }
}
