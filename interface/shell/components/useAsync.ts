import { useEffect, useRef, useState } from "preact/hooks";
import { onRecordsChanged, recordsRevision } from "../../data/recordChanges";

/** What an asynchronous read has given so far. */
export interface AsyncState<T> {
  /** The latest answer, kept while a newer read runs; undefined before the first. */
  value: T | undefined;
  /** The failure of the latest read, if it failed. */
  error: Error | undefined;
  loading: boolean;
}

/**
 * Runs `load` on mount and again whenever a dependency changes. An answer that
 * arrives after a newer read started, or after the component went away, is
 * dropped, so a slow first read never overwrites a fast second one. With
 * `initial`, the first render already has that answer and the mount reads nothing.
 *
 * @example
 *   const record = useAsync(() => getLiveRecord(id), [id]);
 *   if (record.value === null) return <EmptyState title="这条记录不存在" />;
 */
export function useAsync<T>(load: () => Promise<T>, dependencies: readonly unknown[], initial?: { value: T }): AsyncState<T> {
  const [state, setState] = useState<AsyncState<T>>(() =>
    initial ? { value: initial.value, error: undefined, loading: false } : { value: undefined, error: undefined, loading: true },
  );
  // An answer given at mount stands for the first read; later dependency changes read as usual.
  const answered = useRef(initial !== undefined);
  useEffect(() => {
    if (answered.current) {
      answered.current = false;
      return;
    }
    let current = true;
    setState((before) => (before.loading ? before : { ...before, loading: true }));
    load().then(
      (value) => current && setState({ value, error: undefined, loading: false }),
      (reason: unknown) =>
        current && setState((before) => ({ value: before.value, error: reason instanceof Error ? reason : new Error(String(reason)), loading: false })),
    );
    return () => {
      current = false;
    };
    // The caller names what the read depends on, as with useEffect.
  }, dependencies);
  return state;
}

/**
 * The record layer's change count, re-rendering the component after every save,
 * delete, import or replace.
 *
 * @example
 *   const revision = useRecordsRevision();
 */
export function useRecordsRevision(): number {
  const [revision, setRevision] = useState(recordsRevision);
  useEffect(() => {
    setRevision(recordsRevision());
    return onRecordsChanged(() => setRevision(recordsRevision()));
  }, []);
  return revision;
}

/**
 * `useAsync` over the records: read again after every change of the record layer
 * and whenever a dependency changes.
 *
 * @example
 *   const records = useRecordsQuery(listLiveRecords);
 */
export function useRecordsQuery<T>(load: () => Promise<T>, dependencies: readonly unknown[] = []): AsyncState<T> {
  const revision = useRecordsRevision();
  const [initial] = useState(() => takePreparedAnswer(load, revision));
  return useAsync(load, [revision, ...dependencies], initial);
}

/** Answers of record reads made before their page first rendered, by reader and revision. */
const prepared = new Map<() => Promise<unknown>, { value: unknown; revision: number }>();

/**
 * Runs `load` now and keeps its answer for the first `useRecordsQuery(load)` (or
 * `usePreparedAnswer(load)`) to mount while the records are unchanged: start-up reads the records of the page it
 * opens on before the first render, so that the first frame shows them.
 *
 * @example
 *   await prepareRecordsQuery(listLiveRecords); // then render: the list's first frame has its rows
 */
export async function prepareRecordsQuery<T>(load: () => Promise<T>): Promise<void> {
  const revision = recordsRevision();
  const value = await load();
  if (recordsRevision() === revision) prepared.set(load, { value, revision });
}

/** The prepared answer of `load` at this revision, once: a later mount reads afresh. */
function takePreparedAnswer<T>(load: () => Promise<T>, revision: number): { value: T } | undefined {
  const answer = prepared.get(load);
  prepared.delete(load);
  return answer && answer.revision === revision ? { value: answer.value as T } : undefined;
}

/**
 * The answer `prepareRecordsQuery(load)` kept, taken at mount, for as long as the
 * records are unchanged: what a page shows until a fuller read of its own answers.
 *
 * @example
 *   const firstPage = usePreparedAnswer(readFirstTablePage); // undefined once a record changed
 */
export function usePreparedAnswer<T>(load: () => Promise<T>): T | undefined {
  const revision = useRecordsRevision();
  const [answer] = useState(() => {
    const kept = prepared.get(load);
    prepared.delete(load);
    return kept;
  });
  return answer && answer.revision === revision ? (answer.value as T) : undefined;
}
