/** The browser facilities the layers need; tests stand in for them. */
export interface LayerHistoryPort {
  /** The state of the current history entry. */
  state(): unknown;
  /** Adds a history entry with this state at the current address. */
  pushState(state: unknown): void;
  /** Gives the current history entry this state. */
  replaceState(state: unknown): void;
  /** Moves `delta` entries through the history (negative: back); the move arrives later. */
  go(delta: number): void;
  /** Calls the listener after every move through the history; answers the unsubscribe. */
  listen(listener: () => void): () => void;
  /** Runs the action once the current task and its follow-ups are done. */
  later(action: () => void): void;
}

/** One open layer (a sheet, a viewer, a dialog). */
export interface HistoryLayer {
  /** Closed by its own controls: removes its history entry (and those of layers above it). */
  close(): void;
}

/**
 * The layers open over the page, one history entry each, so that the back action
 * closes the topmost layer and nothing else.
 */
export interface HistoryLayers {
  /** Opens a layer above the others and adds its entry; `onBack` runs when a back action takes the entry away. */
  open(onBack: () => void): HistoryLayer;
  /** Inside the mobile shell: a press of the phone's back button; false when no layer was open to close. */
  back(): boolean;
  /**
   * Before the page moves to another address: runs `move` once the layers' own history
   * steps have arrived, with `replace` true when the current entry is a layer's (which
   * the move then takes over, so that no step back lands on a layer already gone).
   */
  leave(move: (replace: boolean) => void): void;
  /** Runs the action once the layers' own history steps have arrived. */
  afterMoves(action: () => void): void;
  /** Settles once the layers' own history steps have arrived. */
  settled(): Promise<void>;
}

/** The state member that marks a layer's entry, with the number of layer entries up to it. */
export const LAYER_MARKER = "lanxiLayer";

/**
 * How many layer entries lead up to the entry of a history state (0 for a page's own entry).
 *
 * @example
 *   layerDepth({ lanxiLayer: 2 }); // 2
 *   layerDepth(null);              // 0
 */
export function layerDepth(state: unknown): number {
  if (typeof state !== "object" || state === null) return 0;
  const depth = (state as { [LAYER_MARKER]?: unknown })[LAYER_MARKER];
  return typeof depth === "number" && Number.isInteger(depth) && depth > 0 ? depth : 0;
}

interface OpenLayer {
  onBack: () => void;
  /** The depth of its entry; 0 while it has none (not yet written, or taken by a back action). */
  depth: number;
}

/**
 * Layers over the page, each holding one history entry while it is open. The entry
 * keeps the state it was pushed over (a page's levels among it), so whatever reads
 * the state sees the same page. A back action closes the layers whose entries it
 * took away; a layer closed by its own controls steps back over its entry. Steps
 * are taken one at a time, and what waits on them (a page's next move, an answer
 * of a dialog) runs once they have arrived, so a new entry never lands on one being
 * left.
 *
 * A layer that stays open after a back action (its owner asked first and was told
 * to stay) gets a new entry when the history next settles or another layer opens.
 *
 * @example
 *   const layers = createHistoryLayers(browserLayerHistory());
 *   const layer = layers.open(() => setOpen(false)); // back closes it
 *   layer.close();                                   // its "关闭": the entry goes again
 */
export function createHistoryLayers(port: LayerHistoryPort): HistoryLayers {
  const stack: OpenLayer[] = [];
  // The layer depth of the current entry, as it will be once the steps under way have arrived.
  let at = layerDepth(port.state());
  let stepping = false;
  let queuedSteps = 0;
  let waiting: (() => void)[] = [];

  const owned = () => stack.filter((layer) => layer.depth > 0).length;

  const step = (count: number) => {
    at -= count;
    if (stepping) {
      queuedSteps += count;
      return;
    }
    stepping = true;
    port.go(-count);
  };

  /** Gives an entry to every open layer above the topmost one that has one. */
  const writeEntries = () => {
    if (stepping) return;
    const lastWithEntry = stack.findLastIndex((layer) => layer.depth > 0);
    for (const layer of stack.slice(lastWithEntry + 1)) {
      const base = port.state();
      const ownedBelow = owned();
      const state = { ...(typeof base === "object" && base !== null ? base : {}), [LAYER_MARKER]: ownedBelow + 1 };
      // An entry left from before (a reload, a step forward) is taken over instead of stacking a stale step on it.
      if (at > ownedBelow) port.replaceState(state);
      else port.pushState(state);
      at = ownedBelow + 1;
      layer.depth = at;
    }
  };

  const settle = () => {
    const ready = waiting;
    waiting = [];
    for (const action of ready) action();
    port.later(() => writeEntries());
  };

  port.listen(() => {
    if (stepping) {
      stepping = false;
      if (queuedSteps > 0) {
        const count = queuedSteps;
        queuedSteps = 0;
        stepping = true;
        port.go(-count);
        return;
      }
      settle();
      return;
    }
    // The user's back or forward (or a move of the page): the layers whose entries are gone close, topmost first.
    at = layerDepth(port.state());
    const gone = stack.filter((layer) => layer.depth > at).reverse();
    for (const layer of gone) {
      layer.depth = 0;
      layer.onBack();
    }
    // A step forward onto the entry of a layer closed before would be a step that shows nothing: it goes back again.
    const stale = at - owned();
    if (stale > 0) step(stale);
  });

  const close = (layer: OpenLayer) => {
    const index = stack.indexOf(layer);
    if (index < 0) return;
    const closing = stack.splice(index);
    const lowest = closing.find((entry) => entry.depth > 0);
    if (lowest && at >= lowest.depth) step(at - lowest.depth + 1);
  };

  const afterMoves = (action: () => void) => {
    if (stepping) waiting.push(action);
    else action();
  };

  const leave = (move: (replace: boolean) => void) => {
    afterMoves(() => {
      if (at > 1) {
        step(at - 1);
        waiting.push(() => leave(move));
        return;
      }
      if (at === 0) {
        move(false);
        return;
      }
      // The move takes the layer's entry: the layers still open keep none.
      at = 0;
      for (const layer of stack) layer.depth = 0;
      move(true);
    });
  };

  // A reload on a layer's entry finds no layer open: the page steps back to its own entry, so the next back leaves it.
  if (at > 0) step(at);

  return {
    open(onBack) {
      const layer: OpenLayer = { onBack, depth: 0 };
      stack.push(layer);
      writeEntries();
      return { close: () => close(layer) };
    },
    back() {
      if (at > 0) {
        port.go(-1);
        return true;
      }
      const top = stack.at(-1);
      top?.onBack();
      return top !== undefined;
    },
    leave,
    afterMoves,
    settled: () => new Promise<void>((resolve) => afterMoves(resolve)),
  };
}

/**
 * The browser's history as a `LayerHistoryPort`.
 *
 * @example
 *   createHistoryLayers(browserLayerHistory());
 */
export function browserLayerHistory(): LayerHistoryPort {
  return {
    state: () => window.history.state as unknown,
    pushState: (state) => window.history.pushState(state, ""),
    replaceState: (state) => window.history.replaceState(state, ""),
    go: (delta) => window.history.go(delta),
    listen: (listener) => {
      window.addEventListener("popstate", listener);
      return () => window.removeEventListener("popstate", listener);
    },
    later: (action) => {
      window.setTimeout(action, 0);
    },
  };
}

let layersOfPage: HistoryLayers | null = null;

/**
 * The layers of this page, made on first use.
 *
 * @example
 *   const layer = pageLayers().open(close);
 */
export function pageLayers(): HistoryLayers {
  layersOfPage ??= createHistoryLayers(browserLayerHistory());
  return layersOfPage;
}
