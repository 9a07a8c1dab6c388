import { describe, expect, it } from "vitest";
import { createHistoryLayers, layerDepth, type LayerHistoryPort } from "./historyLayers";

/** A tab's history of states at one address; moves asked with `go` arrive on `arrive`, as popstate does, and `later` on `idle`. */
class FakeHistory implements LayerHistoryPort {
  entries: unknown[];
  cursor: number;
  private moves: number[] = [];
  private tasks: (() => void)[] = [];
  private listeners = new Set<() => void>();

  constructor(...entries: unknown[]) {
    this.entries = entries.length > 0 ? entries : [null];
    this.cursor = this.entries.length - 1;
  }
  state = () => this.entries[this.cursor] ?? null;
  pushState = (state: unknown) => {
    this.entries = [...this.entries.slice(0, this.cursor + 1), state];
    this.cursor += 1;
  };
  replaceState = (state: unknown) => {
    this.entries[this.cursor] = state;
  };
  go = (delta: number) => {
    this.moves.push(delta);
  };
  listen = (listener: () => void) => {
    this.listeners.add(listener);
    return () => this.listeners.delete(listener);
  };
  later = (action: () => void) => {
    this.tasks.push(action);
  };
  /** The browser's own back action, arriving at once. */
  back() {
    this.go(-1);
    this.arrive();
  }
  arrive() {
    while (this.moves.length > 0) {
      this.cursor += this.moves.shift() ?? 0;
      for (const listener of this.listeners) listener();
    }
  }
  idle() {
    for (const task of this.tasks.splice(0)) task();
  }
  /** The entries as their layer depths, the current one in brackets. */
  shape() {
    return this.entries.map((state, index) => (index === this.cursor ? `[${layerDepth(state)}]` : String(layerDepth(state)))).join(" ");
  }
}

function setup(history = new FakeHistory()) {
  const closed: string[] = [];
  const layers = createHistoryLayers(history);
  const open = (name: string) => layers.open(() => closed.push(name));
  return { history, layers, open, closed };
}

describe("history layers", () => {
  it("gives each layer one entry over the page's state, and back closes the topmost only", () => {
    const { history, open, closed } = setup(new FakeHistory(null, { levels: ["detail"] }));
    open("sheet");
    open("dialog");
    expect(history.entries.slice(2)).toEqual([
      { levels: ["detail"], lanxiLayer: 1 },
      { levels: ["detail"], lanxiLayer: 2 },
    ]);
    history.back();
    expect(closed).toEqual(["dialog"]);
    history.back();
    expect(closed).toEqual(["dialog", "sheet"]);
    expect(history.shape()).toBe("0 [0] 1 2");
  });

  it("a layer closed by its own controls steps back over its entry, so opening again adds no step", () => {
    const { history, open, closed } = setup();
    for (let round = 0; round < 3; round++) {
      open("sheet").close();
      history.arrive();
    }
    expect(history.shape()).toBe("[0] 1");
    expect(closed).toEqual([]);
  });

  it("closing an outer layer also takes the entries of the layers above it, in one step", () => {
    const { history, open } = setup();
    const sheet = open("sheet");
    open("dialog");
    sheet.close();
    history.arrive();
    expect(history.shape()).toBe("[0] 1 2");
    open("next");
    expect(history.shape()).toBe("0 [1]");
  });

  it("a move from inside a layer takes over its entry; a move right after a close waits for the step", async () => {
    const { layers, open } = setup();
    open("sheet");
    const moves: boolean[] = [];
    layers.leave((replace) => moves.push(replace));
    expect(moves).toEqual([true]);

    const second = setup();
    second.open("dialog").close();
    const waited: string[] = [];
    second.layers.leave((replace) => waited.push(`${second.history.shape()} replace=${replace}`));
    const settled = second.layers.settled().then(() => waited.push("settled"));
    await Promise.resolve();
    expect(waited).toEqual([]);
    second.history.arrive();
    await settled;
    expect(waited).toEqual(["[0] 1 replace=false", "settled"]);
  });

  it("from two layers deep a move first steps back to the lower layer's entry, then takes it over", () => {
    const { history, layers, open } = setup();
    open("sheet");
    open("dialog");
    const moves: string[] = [];
    layers.leave((replace) => moves.push(`${history.shape()} replace=${replace}`));
    expect(moves).toEqual([]);
    history.arrive();
    expect(moves).toEqual(["0 [1] 2 replace=true"]);
  });

  it("a step forward onto the entry of a closed layer goes back again", () => {
    const { history, open, closed } = setup();
    open("sheet");
    history.back();
    history.go(1);
    history.arrive();
    expect(closed).toEqual(["sheet"]);
    expect(history.shape()).toBe("[0] 1");
  });

  it("an entry left from before (a reload on a layer) is taken over instead of stacked upon", () => {
    const { history, open } = setup(new FakeHistory(null, { lanxiLayer: 1 }));
    open("sheet");
    expect(history.shape()).toBe("0 [1]");
  });

  it("a reload two layers deep steps back to the page's own entry at once, and a layer opened meanwhile waits for the step", () => {
    const { history, open } = setup(new FakeHistory(null, null, { lanxiLayer: 1 }, { lanxiLayer: 2 }));
    open("sheet");
    history.arrive();
    history.idle();
    expect(history.shape()).toBe("0 0 [1]");
  });

  it("a layer that stays open after back gets its entry again once a dialog above it has gone", () => {
    // The sheet asks before it closes ("放弃未保存的修改？") and is told to stay.
    const { history, open, closed } = setup();
    open("sheet");
    history.back();
    expect(closed).toEqual(["sheet"]);
    const dialog = open("dialog");
    expect(history.shape()).toBe("0 1 [2]");
    dialog.close();
    history.arrive();
    history.idle();
    expect(history.shape()).toBe("0 [1] 2");
  });

  it("the phone's back button closes the topmost layer through the history, and says when there was none", () => {
    const { history, layers, open, closed } = setup();
    expect(layers.back()).toBe(false);
    open("viewer");
    expect(layers.back()).toBe(true);
    history.arrive();
    expect(closed).toEqual(["viewer"]);
  });
});
