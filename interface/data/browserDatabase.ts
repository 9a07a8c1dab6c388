import { STORAGE_PREFIX, deploymentSuffix } from "./appInfo";
import { isStressId, type Record, type Tag } from "./record";

export const DATABASE_VERSION = 2;
export const RECORDS_STORE = "records";
export const TAGS_STORE = "tags";
/** The database of older deployments, which the migration reads. */
export const LEGACY_DATABASE = STORAGE_PREFIX;

/**
 * The browser database of this deployment: "lanxi" plus the deployment suffix.
 *
 * @example
 *   databaseName(); // "lanxi--v1.0.3" under /lanxiweb/v1.0.3/
 */
export function databaseName(): string {
  return STORAGE_PREFIX + deploymentSuffix();
}

/**
 * Waits for a request; a failure gives the request's error, or `fallback` when it has none.
 *
 * @example
 *   const records = await requestResult(store.getAll(), "IndexedDB 操作失败");
 */
export function requestResult<T>(request: IDBRequest<T>, fallback: string): Promise<T> {
  return new Promise((resolve, reject) => {
    request.onsuccess = () => resolve(request.result);
    request.onerror = () => reject(request.error ?? new Error(fallback));
  });
}

/**
 * Waits for a transaction to complete; a failure gives its error, or `fallback`.
 *
 * @example
 *   await transactionDone(transaction, "批量写入失败");
 */
export function transactionDone(transaction: IDBTransaction, fallback: string): Promise<void> {
  return new Promise((resolve, reject) => {
    transaction.oncomplete = () => resolve();
    const fail = () => reject(transaction.error ?? new Error(fallback));
    transaction.onerror = fail;
    transaction.onabort = fail;
  });
}

const openings = new Map<string, Promise<IDBDatabase>>();

/**
 * Opens a browser database once per page and gives the same open database, or the
 * same failure, to every caller. After the open the legacy migration runs; its
 * failure never fails the open.
 *
 * @example
 *   const database = await openDatabase(); // "lanxi" + suffix, version 2
 */
export function openDatabase(name: string = databaseName()): Promise<IDBDatabase> {
  let opening = openings.get(name);
  if (!opening) {
    opening = openFresh(name).then(async (database) => {
      await migrateLegacyDatabase(database).catch(() => undefined);
      return database;
    });
    openings.set(name, opening);
  }
  return opening;
}

function openFresh(name: string): Promise<IDBDatabase> {
  return new Promise((resolve, reject) => {
    const request = indexedDB.open(name, DATABASE_VERSION);
    request.onupgradeneeded = () => {
      const database = request.result;
      for (const store of [RECORDS_STORE, TAGS_STORE]) {
        if (!database.objectStoreNames.contains(store)) database.createObjectStore(store, { keyPath: "id" });
      }
    };
    request.onsuccess = () => resolve(request.result);
    request.onerror = () => reject(request.error ?? new Error("无法打开本地数据库"));
    // Another tab holding an older version open keeps this one waiting; start-up's timer decides then.
  });
}

/**
 * Copies the old unsuffixed "lanxi" database's own (non-preset) records and its tags
 * into a new, still empty deployment database. Each condition that does not hold
 * ends it quietly; the old database is never changed.
 *
 * @example
 *   await migrateLegacyDatabase(await openFresh("lanxi--v1.0.3"));
 */
export async function migrateLegacyDatabase(database: IDBDatabase): Promise<void> {
  if (database.name === LEGACY_DATABASE) return;
  if (typeof indexedDB.databases !== "function") return;
  const known = await indexedDB.databases();
  if (!known.some((entry) => entry.name === LEGACY_DATABASE)) return;
  const present = database.transaction(RECORDS_STORE, "readonly").objectStore(RECORDS_STORE).count();
  if ((await requestResult(present, "IndexedDB 操作失败")) > 0) return;

  const legacy = await openLegacy();
  try {
    const { records, tags } = await readLegacy(legacy);
    if (records.length === 0 && tags.length === 0) return;
    const transaction = database.transaction([RECORDS_STORE, TAGS_STORE], "readwrite");
    for (const record of records) transaction.objectStore(RECORDS_STORE).put(record);
    for (const tag of tags) transaction.objectStore(TAGS_STORE).put(tag);
    await transactionDone(transaction, "迁移旧数据失败");
  } finally {
    legacy.close();
  }
}

function openLegacy(): Promise<IDBDatabase> {
  return new Promise((resolve, reject) => {
    const request = indexedDB.open(LEGACY_DATABASE);
    request.onsuccess = () => resolve(request.result);
    request.onerror = () => reject(request.error ?? new Error("无法打开旧数据库"));
    // Opening without a version never upgrades, except when the database vanished
    // meanwhile: then nothing is to be created in it.
    request.onupgradeneeded = () => request.transaction?.abort();
  });
}

async function readLegacy(legacy: IDBDatabase): Promise<{ records: Record[]; tags: Tag[] }> {
  const names = [RECORDS_STORE, TAGS_STORE].filter((store) => legacy.objectStoreNames.contains(store));
  if (names.length === 0) return { records: [], tags: [] };
  const transaction = legacy.transaction(names, "readonly");
  const read = <T>(store: string): Promise<T[]> =>
    names.includes(store) ? requestResult(transaction.objectStore(store).getAll() as IDBRequest<T[]>, "无法打开旧数据库") : Promise.resolve([]);
  const [records, tags] = await Promise.all([read<Record>(RECORDS_STORE), read<Tag>(TAGS_STORE)]);
  return { records: records.filter((record) => !isStressId(record.id)), tags };
}
