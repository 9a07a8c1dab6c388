import type { StorageBackend } from "./repository";

type Listener = () => void;

const listeners = new Set<Listener>();
let revision = 0;

/**
 * Calls the listener after every change of the stored records or tags (a save, a
 * delete, an import, a replace), so that open pages refresh without re-reading on
 * every mount; answers the unsubscribe.
 *
 * @example
 *   const stop = onRecordsChanged(() => void reload());
 *   stop();
 */
export function onRecordsChanged(listener: Listener): () => void {
  listeners.add(listener);
  return () => listeners.delete(listener);
}

/**
 * A number that grows with every change: a page that read the records at revision
 * 3 knows they are current while this still answers 3.
 *
 * @example
 *   recordsRevision(); // 0 before the first change of this page
 */
export function recordsRevision(): number {
  return revision;
}

function announce(): void {
  revision += 1;
  for (const listener of [...listeners]) listener();
}

/**
 * The back end with the change signal after each write that went through; a
 * failed write announces nothing, since nothing changed.
 *
 * @example
 *   const repository = withChangeSignal(new MemoryStore());
 *   await repository.put(record); // listeners of onRecordsChanged are called once
 */
export function withChangeSignal(backend: StorageBackend): StorageBackend {
  const after =
    <A extends unknown[]>(write: (...args: A) => Promise<void>) =>
    async (...args: A): Promise<void> => {
      await write(...args);
      announce();
    };
  return {
    all: () => backend.all(),
    readAll: () => backend.readAll(),
    get: (id) => backend.get(id),
    allTags: () => backend.allTags(),
    put: after((record) => backend.put(record)),
    putMany: after((records) => backend.putMany(records)),
    replaceAll: after((records) => backend.replaceAll(records)),
    putTags: after((tags) => backend.putTags(tags)),
  };
}
