import { useEffect, useState } from "preact/hooks";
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
 * dropped, so a slow first read never overwrites a fast second one.
 *
 * @example
 *   const record = useAsync(() => getLiveRecord(id), [id]);
 *   if (record.value === null) return <EmptyState title="这条记录不存在" />;
 */
export function useAsync<T>(load: () => Promise<T>, dependencies: readonly unknown[]): AsyncState<T> {
  const [state, setState] = useState<AsyncState<T>>({ value: undefined, error: undefined, loading: true });
  useEffect(() => {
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
  return useAsync(load, [revision, ...dependencies]);
}
