import { describe, expect, it } from "vitest";
import { createPageLevels, levelsInState, type LevelHistoryPort } from "./pageLevels";

/** A tab's history of (fragment, state) entries; moves asked with `go` arrive when `arrive` runs, as popstate does. */
class FakeLevelHistory implements LevelHistoryPort {
  entries: { fragment: string; state: unknown }[];
  cursor: number;
  private moves: number[] = [];
  private listeners = new Set<() => void>();

  constructor(...entries: { fragment: string; state: unknown }[]) {
    this.entries = entries;
    this.cursor = entries.length - 1;
  }
  fragment = () => this.entries[this.cursor]?.fragment ?? "";
  state = () => this.entries[this.cursor]?.state ?? null;
  pushState = (state: unknown) => {
    this.entries = [...this.entries.slice(0, this.cursor + 1), { fragment: this.fragment(), state }];
    this.cursor += 1;
  };
  go = (delta: number) => {
    this.moves.push(delta);
  };
  listen = (listener: () => void) => {
    this.listeners.add(listener);
    return () => this.listeners.delete(listener);
  };
  /** The browser's own back action. */
  back() {
    this.go(-1);
    this.arrive();
  }
  arrive() {
    for (const delta of this.moves.splice(0)) {
      this.cursor += delta;
      for (const listener of this.listeners) listener();
    }
  }
}

const readLevel = (value: unknown) => (typeof value === "string" ? value : undefined);

function setup(history = new FakeLevelHistory({ fragment: "#/predictions", state: null })) {
  const seen: string[] = [];
  const levels = createPageLevels(history, { marker: "levels", readLevel, onChange: (open) => seen.push(open.join(">") || "base") });
  return { history, levels, seen };
}

describe("page levels", () => {
  it("opens one entry per level and the back action closes the topmost first", () => {
    const { history, levels, seen } = setup();
    levels.open("detail");
    levels.open("form");
    expect(history.entries.map((entry) => entry.state)).toEqual([null, { levels: ["detail"] }, { levels: ["detail", "form"] }]);
    history.back();
    history.back();
    expect(seen).toEqual(["detail", "detail>form", "detail", "base"]);
    expect(history.cursor).toBe(0);
  });

  it("closing by the page removes exactly its entries and shows the result at once", () => {
    const { history, levels, seen } = setup();
    levels.open("detail");
    levels.open("form");
    levels.close();
    expect(levels.levels()).toEqual(["detail"]);
    history.arrive();
    expect(history.cursor).toBe(1);
    levels.close(5);
    history.arrive();
    expect([history.cursor, seen.at(-1)]).toEqual([0, "base"]);
  });

  it("opens a level asked for during its own move only once the move has arrived", () => {
    const { history, levels } = setup();
    levels.open("form");
    levels.close();
    levels.open("detail");
    expect(history.entries.map((entry) => entry.state)).toEqual([null, { levels: ["form"] }]);
    history.arrive();
    expect(history.entries.map((entry) => entry.state)).toEqual([null, { levels: ["detail"] }]);
    expect(levels.levels()).toEqual(["detail"]);
  });

  it("starts from the levels of the entry it is shown at, and ignores moves to another address", () => {
    const history = new FakeLevelHistory({ fragment: "#/predictions", state: null }, { fragment: "#/predictions", state: { levels: ["detail"] } });
    const { levels, seen } = setup(history);
    expect(levels.levels()).toEqual(["detail"]);
    history.entries.push({ fragment: "#/r/rec.1", state: null });
    history.go(1);
    history.arrive();
    expect(seen).toEqual([]);
  });

  it.each([
    ["no state", null, []],
    ["another page's marker", { other: ["detail"] }, []],
    ["a damaged level", { levels: ["detail", 3] }, []],
    ["its levels", { levels: ["detail", "form"] }, ["detail", "form"]],
  ])("reads %s", (_, state, expected) => {
    expect(levelsInState(state, "levels", readLevel)).toEqual(expected);
  });
});
