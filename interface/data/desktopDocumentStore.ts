import { copyRecord, deepCopy } from "./copy";
import { hostError, invokeHost, type LanxiHost } from "../platform/hostBridge";
import type { ReadonlyRecord, Record, Tag } from "./record";
import type { StorageBackend } from "./repository";
import { BACKUP_LABEL, STORE_LABEL, newStoreDocument, parseStoreDocument, type StoreDocument } from "./storeDocument";
import { nowIso } from "./time";

/**
 * The desktop back end: the whole notebook as one `StoreDocument` in memory, loaded
 * once from the host and written whole through `save_store` after every change.
 * Writes run strictly one after another in change order, each carrying the
 * document as it stood at its change, so the last write to land is the newest state.
 *
 * @example
 *   const store = new DesktopDocumentStore(hostBridge()!);
 *   await store.put(record); // one save_store call with the whole document
 */
export class DesktopDocumentStore implements StorageBackend {
  private document: StoreDocument | null = null;
  /** Where each record id first stands in the document's list: made when first needed, then kept up to date. */
  private positions: Map<string, number> | null = null;
  /** The records' JSON texts by blocks, beside the list: made at the first write, then kept up to date. */
  private recordBlocks = new RecordBlocks();
  private loading: Promise<void> | null = null;
  private writeQueue: Promise<unknown> = Promise.resolve();
  /** The changes under way: from the call, through the load they may wait for, to their write's answer. */
  private readonly changes = new Set<Promise<unknown>>();

  constructor(
    private readonly host: LanxiHost,
    private readonly now: () => string = nowIso,
  ) {
    // A change written behind another one is still only in this page: the window must not close before it is sent.
    host.beforeClose?.(() => this.settled());
  }

  /**
   * Resolves once every change made so far, and every one made while waiting, has
   * had its write answered (or failed).
   *
   * @example
   *   void store.put(first); void store.put(second); await store.settled(); // both written
   */
  async settled(): Promise<void> {
    while (this.changes.size > 0) await Promise.allSettled([...this.changes]);
  }

  private track(change: Promise<void>): Promise<void> {
    this.changes.add(change);
    const forget = () => void this.changes.delete(change);
    change.then(forget, forget);
    return change;
  }

  private invoke(command: string, args?: { [key: string]: unknown }): Promise<unknown> {
    return invokeHost(this.host, command, args);
  }

  /**
   * Reads `store.json`, falling back silently to `store.json.bak`; starts an empty
   * notebook when neither file exists.
   */
  async load(): Promise<StoreDocument> {
    const main = await this.invoke("load_store");
    let mainError: Error | null = null;
    if (typeof main === "string" && main !== "") {
      try {
        return parseStoreDocument(main, STORE_LABEL, this.now());
      } catch (error) {
        mainError = hostError(error);
      }
    }
    // A backup that cannot be read counts as no backup at all.
    const backup = await this.invoke("load_store_backup").catch(() => null);
    if (typeof backup === "string" && backup !== "") {
      try {
        return parseStoreDocument(backup, BACKUP_LABEL, this.now());
      } catch {
        // Only the data file's own error is shown.
      }
    }
    if (mainError) throw mainError;
    if (backup !== null && backup !== undefined) throw new Error("桌面数据文件与备份都无法使用");
    return newStoreDocument(this.now());
  }

  /** The loaded document; the first call loads it, and a failed load is never retried. */
  async ensureLoaded(): Promise<StoreDocument> {
    if (this.document) return this.document;
    this.loading ??= this.load().then((document) => {
      this.document = document;
    });
    await this.loading;
    if (!this.document) throw new Error("桌面数据文件没有载入");
    return this.document;
  }

  /** Queues a write of the whole document as it stands now and waits for it. */
  async persist(): Promise<void> {
    const document = this.document;
    if (!document) return;
    document.updated_at = this.now();
    const json = this.host.joined(documentParts(document, this.recordBlocks.texts(document.records)));
    const write = this.writeQueue.then(() => this.invoke("save_store", { json }));
    // The queue goes on after a failed write; only this change's caller sees the failure.
    this.writeQueue = write.catch(() => undefined);
    await write;
  }

  async all(): Promise<Record[]> {
    return (await this.ensureLoaded()).records.map(copyRecord);
  }

  async readAll(): Promise<readonly ReadonlyRecord[]> {
    return (await this.ensureLoaded()).records.slice();
  }

  async get(id: string): Promise<Record | null> {
    const document = await this.ensureLoaded();
    const index = this.recordPositions(document).get(id);
    const record = index === undefined ? undefined : document.records[index];
    return record ? copyRecord(record) : null;
  }

  async put(record: ReadonlyRecord): Promise<void> {
    await this.putMany([record]);
  }

  putMany(records: readonly ReadonlyRecord[]): Promise<void> {
    return this.track(this.upsertRecords(records));
  }

  private async upsertRecords(records: readonly ReadonlyRecord[]): Promise<void> {
    const document = await this.ensureLoaded();
    if (records.length === 0) return;
    upsertAll(document.records, records, this.recordPositions(document), copyRecord, (index) => this.recordBlocks.changed(index));
    await this.persist();
  }

  replaceAll(records: readonly ReadonlyRecord[]): Promise<void> {
    return this.track(this.replaceRecords(records));
  }

  private async replaceRecords(records: readonly ReadonlyRecord[]): Promise<void> {
    (await this.ensureLoaded()).records = records.map(copyRecord);
    this.positions = null;
    this.recordBlocks = new RecordBlocks();
    await this.persist();
  }

  async allTags(): Promise<Tag[]> {
    return (await this.ensureLoaded()).tags.map(deepCopy);
  }

  putTags(tags: readonly Tag[]): Promise<void> {
    return this.track(this.upsertTags(tags));
  }

  private async upsertTags(tags: readonly Tag[]): Promise<void> {
    const document = await this.ensureLoaded();
    if (tags.length === 0) return;
    upsertAll(document.tags, tags, positionsOf(document.tags), deepCopy);
    await this.persist();
  }

  private recordPositions(document: StoreDocument): Map<string, number> {
    this.positions ??= positionsOf(document.records);
    return this.positions;
  }
}

/** The position of each id's first entry. */
function positionsOf(list: readonly { id: string }[]): Map<string, number> {
  const positions = new Map<string, number>();
  list.forEach((entry, index) => {
    if (!positions.has(entry.id)) positions.set(entry.id, index);
  });
  return positions;
}

/**
 * Replaces each entry with the same id in place, or appends a copy, keeping
 * `positions` (the index of `list`) up to date, so that a change of one record
 * costs no walk over the whole notebook; `changedAt` hears of each place it writes.
 */
function upsertAll<Stored extends { id: string }, Entry extends { id: string }>(
  list: Stored[],
  entries: readonly Entry[],
  positions: Map<string, number>,
  copy: (entry: Entry) => Stored,
  changedAt: (index: number) => void = () => undefined,
): void {
  for (const entry of entries) {
    let index = positions.get(entry.id);
    if (index === undefined) {
      index = list.length;
      positions.set(entry.id, index);
    }
    list[index] = copy(entry);
    changedAt(index);
  }
}

/**
 * How many records one block holds: a change serialises one block again, and a
 * write hands the bridge every block. In JavaScriptCore a block of 64 records
 * serialises in about 0.04 ms (256 took 0.14 ms), and 20,000 records still make only
 * a few hundred parts, which the bridge compares by identity.
 */
const RECORDS_PER_BLOCK = 64;

/**
 * The records' JSON texts joined by commas, by blocks of `RECORDS_PER_BLOCK`, each
 * kept until a record in it changes: a write then serialises the blocks that
 * changed and hands the bridge a few tens of large texts (in JavaScriptCore,
 * keeping every record's own text costs more than serialising them all).
 *
 * @example
 *   const blocks = new RecordBlocks(); blocks.changed(3); blocks.texts(records); // [records 0–255 as JSON, joined by commas, …]
 */
class RecordBlocks {
  private readonly joined: (string | undefined)[] = [];

  /** The record at `index` (one the list holds, or its next place) has changed. */
  changed(index: number): void {
    this.joined[Math.floor(index / RECORDS_PER_BLOCK)] = undefined;
  }

  texts(records: readonly ReadonlyRecord[]): string[] {
    const texts: string[] = [];
    for (let start = 0; start < records.length; start += RECORDS_PER_BLOCK) {
      const block = start / RECORDS_PER_BLOCK;
      // An array's JSON is its items' JSON joined by commas, inside brackets.
      const text = this.joined[block] ?? JSON.stringify(records.slice(start, start + RECORDS_PER_BLOCK)).slice(1, -1);
      this.joined[block] = text;
      texts.push(text);
    }
    return texts;
  }
}

/**
 * The parts of the document's JSON text exactly as `JSON.stringify(document)` writes
 * it (its members in the order `newStoreDocument` gives them): the head, the
 * records' blocks between commas, the tail. A block that did not change is the same
 * text as at the last write, which the bridge sees without comparing it. Every
 * member of `StoreDocument` is written here (the tests hold the text to
 * `JSON.stringify`); the tail, with the time every write changes, is the last part,
 * which the bridge sends as a change of its own.
 *
 * @example
 *   documentParts(document, [document.records.map((record) => JSON.stringify(record)).join(",")]).join("") === JSON.stringify(document); // true
 */
function documentParts(document: StoreDocument, recordBlocks: readonly string[]): string[] {
  const { format, version, tags, updated_at } = document;
  const parts = [`{"format":${JSON.stringify(format)},"version":${JSON.stringify(version)},"records":[`];
  recordBlocks.forEach((block, index) => {
    if (index > 0) parts.push(",");
    parts.push(block);
  });
  parts.push(`],"tags":${JSON.stringify(tags)},"updated_at":${JSON.stringify(updated_at)}}`);
  return parts;
}
