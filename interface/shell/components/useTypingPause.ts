import { useEffect, useRef, useState } from "preact/hooks";

/** How long typing in an open search sheet pauses before the rows behind it follow. */
export const RESULTS_PAUSE_MS = 150;

/** A query and what the page derived from it. */
export interface QueryResult<T> {
  query: string;
  value: T;
}

/**
 * What the rows behind a search sheet show: the live `value` of `query` while
 * the sheet is closed, and while it is open the value of the query that
 * typing last paused on, so that a keystroke paints only the field and the
 * counts. A new value of the same query (a filter changed) shows at once.
 *
 * @example
 *   const shown = useTypingPause(searchOpen, state.query, hits);
 *   <Results hits={shown.value} query={shown.query} />
 */
export function useTypingPause<T>(open: boolean, query: string, value: T): QueryResult<T> {
  const settled = useRef<QueryResult<T>>({ query, value });
  const [, wake] = useState(0);
  const live = !open || settled.current.query === query;
  if (live) settled.current = { query, value };
  useEffect(() => {
    if (live) return undefined;
    const timer = setTimeout(() => {
      settled.current = { query, value };
      wake((count) => count + 1);
    }, RESULTS_PAUSE_MS);
    return () => clearTimeout(timer);
  }, [live, query, value]);
  return settled.current;
}
