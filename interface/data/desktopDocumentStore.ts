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
  /** The records' JSON texts, beside the list: made at the first write, then kept up to date. */
  private recordTexts: RecordTexts | null = null;
  private loading: Promise<void> | null = null;
  private writeQueue: Promise<unknown> = Promise.resolve();

  constructor(
    private readonly host: LanxiHost,
    private readonly now: () => string = nowIso,
  ) {}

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
    this.recordTexts ??= new RecordTexts(document.records);
    const json = documentText(document, this.recordTexts.blocks());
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

  async putMany(records: readonly ReadonlyRecord[]): Promise<void> {
    const document = await this.ensureLoaded();
    if (records.length === 0) return;
    const texts = this.recordTexts;
    upsertAll(document.records, records, this.recordPositions(document), copyRecord, (index, stored) => {
      texts?.set(index, stored);
    });
    await this.persist();
  }

  async replaceAll(records: readonly ReadonlyRecord[]): Promise<void> {
    (await this.ensureLoaded()).records = records.map(copyRecord);
    this.positions = null;
    this.recordTexts = null;
    await this.persist();
  }

  async allTags(): Promise<Tag[]> {
    return (await this.ensureLoaded()).tags.map(deepCopy);
  }

  async putTags(tags: readonly Tag[]): Promise<void> {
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
 * costs no walk over the whole notebook; `stored` hears of each copy and its place.
 */
function upsertAll<Stored extends { id: string }, Entry extends { id: string }>(
  list: Stored[],
  entries: readonly Entry[],
  positions: Map<string, number>,
  copy: (entry: Entry) => Stored,
  stored: (index: number, entry: Stored) => void = () => undefined,
): void {
  for (const entry of entries) {
    let index = positions.get(entry.id);
    if (index === undefined) {
      index = list.length;
      positions.set(entry.id, index);
    }
    const copied = copy(entry);
    list[index] = copied;
    stored(index, copied);
  }
}

/** How many records' texts one block joins: a change re-joins one block, and a write joins the blocks. */
const RECORDS_PER_BLOCK = 256;

/**
 * Each record's JSON text, and those texts joined by blocks of `RECORDS_PER_BLOCK`:
 * a write then joins a few large texts in place of every record's (in JavaScriptCore
 * joining thousands of small texts costs more than serialising them), and a change
 * serialises its record and re-joins its block alone.
 *
 * @example
 *   const texts = new RecordTexts(records); texts.set(3, edited); texts.blocks(); // the records' texts joined by commas, by blocks
 */
class RecordTexts {
  private readonly texts: string[];
  private readonly joined: (string | null)[] = [];

  constructor(records: readonly ReadonlyRecord[]) {
    this.texts = records.map((record) => JSON.stringify(record));
  }

  /** The record at `index` (the list's next place, or one it holds) is now `record`. */
  set(index: number, record: ReadonlyRecord): void {
    this.texts[index] = JSON.stringify(record);
    this.joined[Math.floor(index / RECORDS_PER_BLOCK)] = null;
  }

  blocks(): string[] {
    const count = Math.ceil(this.texts.length / RECORDS_PER_BLOCK);
    const blocks: string[] = [];
    for (let block = 0; block < count; block += 1) {
      const start = block * RECORDS_PER_BLOCK;
      const joined = this.joined[block] ?? this.texts.slice(start, start + RECORDS_PER_BLOCK).join(",");
      this.joined[block] = joined;
      blocks.push(joined);
    }
    return blocks;
  }
}

/**
 * The document's JSON text exactly as `JSON.stringify(document)` writes it (its
 * members in the order `newStoreDocument` gives them), from its records' texts
 * joined by blocks; made by one join, so the page's bridge gets a flat text.
 *
 * @example
 *   documentText(document, [document.records.map((record) => JSON.stringify(record)).join(",")]) === JSON.stringify(document); // true
 */
function documentText(document: StoreDocument, recordBlocks: readonly string[]): string {
  const { format, version, tags, updated_at } = document;
  const head = `{"format":${JSON.stringify(format)},"version":${JSON.stringify(version)},"records":[`;
  const tail = `],"tags":${JSON.stringify(tags)},"updated_at":${JSON.stringify(updated_at)}}`;
  if (recordBlocks.length === 0) return head + tail;
  const parts = recordBlocks.slice();
  parts[0] = head + parts[0];
  parts[parts.length - 1] += tail;
  return parts.join(",");
}
