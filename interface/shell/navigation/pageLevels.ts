/** The browser facilities a page's levels need; tests stand in for them. */
export interface LevelHistoryPort {
  /** The address fragment of the current history entry. */
  fragment(): string;
  /** The state of the current history entry. */
  state(): unknown;
  /** Adds a history entry with this state at the current address. */
  pushState(state: unknown): void;
  /** Moves `delta` entries through the history (negative: back); the move arrives later. */
  go(delta: number): void;
  /** Calls the listener after every move through the history; answers the unsubscribe. */
  listen(listener: () => void): () => void;
}

/** The levels a page has open above its base, lowest first, kept in step with the history. */
export interface PageLevels<T> {
  levels(): readonly T[];
  /** Shows a level above the open ones and adds its history entry. */
  open(level: T): void;
  /** Closes the topmost `count` levels and removes exactly their history entries. */
  close(count?: number): void;
  /** Stops following the history. */
  dispose(): void;
}

export interface PageLevelsOptions<T> {
  /** The state member under which this page keeps its levels. */
  marker: string;
  /** One level as read back from a history state; undefined when it is none of this page's. */
  readLevel: (value: unknown) => T | undefined;
  /** Called whenever the open levels change, by the page or by the history. */
  onChange: (levels: readonly T[]) => void;
}

/**
 * The levels recorded in a history state: its marker's list when every element
 * reads as a level, else none.
 *
 * @example
 *   levelsInState({ predictionLevels: [{ name: "detail", id: "pred.a" }] }, "predictionLevels", readLevel); // [{ name: "detail", … }]
 */
export function levelsInState<T>(state: unknown, marker: string, readLevel: (value: unknown) => T | undefined): T[] {
  if (typeof state !== "object" || state === null) return [];
  const recorded = (state as { [key: string]: unknown })[marker];
  if (!Array.isArray(recorded)) return [];
  const levels = recorded.map(readLevel);
  return levels.every((level) => level !== undefined) ? (levels as T[]) : [];
}

/**
 * Levels of a page (a detail, a form above it) with one history entry each, so
 * that the back action closes the topmost level first. Each entry's state holds
 * the levels open at it, so a page shown again on a level entry (after a record
 * page, or going forward) opens those levels. While a move the page asked for is
 * under way, opening waits for it, so a new entry never lands on the one being left.
 *
 * @example
 *   const levels = createPageLevels(browserLevelHistory(), { marker: "predictionLevels", readLevel, onChange: setLevels });
 *   levels.open({ name: "detail", id });
 *   levels.close(); // back to the list, the detail's entry gone
 */
export function createPageLevels<T>(port: LevelHistoryPort, options: PageLevelsOptions<T>): PageLevels<T> {
  const { marker, readLevel, onChange } = options;
  // The page's levels all share the address it was shown at; a move to another address leaves the page instead.
  const address = port.fragment();
  let levels: readonly T[] = levelsInState(port.state(), marker, readLevel);
  let movesUnderWay = 0;
  let waiting: (() => void)[] = [];

  const show = (next: readonly T[]) => {
    levels = next;
    onChange(levels);
  };

  const open = (level: T) => {
    if (movesUnderWay > 0) {
      waiting.push(() => open(level));
      return;
    }
    const next = [...levels, level];
    port.pushState({ [marker]: next });
    show(next);
  };

  const unsubscribe = port.listen(() => {
    if (port.fragment() !== address) return;
    if (movesUnderWay > 0) movesUnderWay -= 1;
    // Between the page's own moves the levels already show where they end.
    if (movesUnderWay > 0) return;
    show(levelsInState(port.state(), marker, readLevel));
    const ready = waiting;
    waiting = [];
    for (const action of ready) action();
  });

  return {
    levels: () => levels,
    open,
    close(count = 1) {
      const closing = Math.min(count, levels.length);
      if (closing === 0) return;
      show(levels.slice(0, levels.length - closing));
      movesUnderWay += 1;
      port.go(-closing);
    },
    dispose() {
      unsubscribe();
      waiting = [];
    },
  };
}

/**
 * The browser's history as a `LevelHistoryPort`.
 *
 * @example
 *   createPageLevels(browserLevelHistory(), options);
 */
export function browserLevelHistory(): LevelHistoryPort {
  return {
    fragment: () => window.location.hash,
    state: () => window.history.state as unknown,
    pushState: (state) => window.history.pushState(state, ""),
    go: (delta) => window.history.go(delta),
    listen: (listener) => {
      window.addEventListener("popstate", listener);
      return () => window.removeEventListener("popstate", listener);
    },
  };
}
