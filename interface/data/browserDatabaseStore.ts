import { RECORDS_STORE, TAGS_STORE, openDatabase, requestResult, transactionDone } from "./browserDatabase";
import type { ReadonlyRecord, Record, Tag } from "./record";
import type { StorageBackend } from "./repository";

/**
 * The back end of the browser and the mobile shell: records and tags in the
 * indexed database, each store keyed by `id`. The database's structured clone
 * makes what is stored and what is read independent copies.
 *
 * @example
 *   const store = new BrowserDatabaseStore();
 *   await store.put(record);
 *   (await store.all()).length; // ascending id order
 */
export class BrowserDatabaseStore implements StorageBackend {
  constructor(private readonly open: () => Promise<IDBDatabase> = () => openDatabase()) {}

  private async store(name: string, mode: IDBTransactionMode): Promise<IDBObjectStore> {
    return (await this.open()).transaction(name, mode).objectStore(name);
  }

  async all(): Promise<Record[]> {
    return requestResult((await this.store(RECORDS_STORE, "readonly")).getAll() as IDBRequest<Record[]>, "IndexedDB 操作失败");
  }

  /** The database's values are fresh copies already: the same read as `all`. */
  async readAll(): Promise<readonly ReadonlyRecord[]> {
    return this.all();
  }

  async get(id: string): Promise<Record | null> {
    const found = await requestResult((await this.store(RECORDS_STORE, "readonly")).get(id) as IDBRequest<Record | undefined>, "IndexedDB 操作失败");
    return found ?? null;
  }

  async put(record: ReadonlyRecord): Promise<void> {
    await requestResult((await this.store(RECORDS_STORE, "readwrite")).put(record), "IndexedDB 操作失败");
  }

  async putMany(records: readonly ReadonlyRecord[]): Promise<void> {
    await this.writeAll(RECORDS_STORE, records, false, "批量写入失败");
  }

  async replaceAll(records: readonly ReadonlyRecord[]): Promise<void> {
    await this.writeAll(RECORDS_STORE, records, true, "替换失败");
  }

  async allTags(): Promise<Tag[]> {
    return requestResult((await this.store(TAGS_STORE, "readonly")).getAll() as IDBRequest<Tag[]>, "IndexedDB 操作失败");
  }

  async putTags(tags: readonly Tag[]): Promise<void> {
    if (tags.length === 0) return;
    await this.writeAll(TAGS_STORE, tags, false, "标签写入失败");
  }

  /** One read-write transaction: optionally clear, then one put per entry. */
  private async writeAll(name: string, entries: readonly object[], clear: boolean, failure: string): Promise<void> {
    const transaction = (await this.open()).transaction(name, "readwrite");
    const done = transactionDone(transaction, failure);
    const store = transaction.objectStore(name);
    try {
      if (clear) store.clear();
      for (const entry of entries) store.put(entry);
    } catch (error) {
      // A put that throws (an entry without an id, say) must not let the earlier puts commit.
      done.catch(() => undefined);
      transaction.abort();
      throw error;
    }
    await done;
  }
}
