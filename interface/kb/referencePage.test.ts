import { describe, expect, it } from "vitest";
import {
  chooseFigureView,
  chooseHit,
  chooseView,
  initialReferenceState,
  openEntryOf,
  openPalace,
  selectedPalaceOf,
  toggleEntry,
  type ReferenceState,
} from "./referencePage";

const start = initialReferenceState;

describe("the open entry", () => {
  it.each([
    ["palace", 1],
    ["bagua", "ba.qian"],
    ["hex", "hx.0001"],
    ["figure", null],
  ] as const)("the %s view opens %j while nothing is chosen", (view, open) => {
    expect(openEntryOf(chooseView(start, view))).toBe(open);
  });

  it("a press on the open row's head closes it, on another row's head opens that one", () => {
    const closed = toggleEntry(start, 1);
    expect([openEntryOf(closed), selectedPalaceOf(closed)]).toEqual([null, null]);
    expect(openEntryOf(toggleEntry(closed, 1))).toBe(1);
    const li = toggleEntry(start, 9);
    expect([openEntryOf(li), selectedPalaceOf(li)]).toEqual([9, 9]);
    expect(openEntryOf(toggleEntry(li, 9))).toBeNull();
    const trigrams = chooseView(start, "bagua");
    expect(openEntryOf(toggleEntry(trigrams, "ba.qian"))).toBeNull();
  });

  it("switching views resets the choice: back on 九宫, 坎 is open again", () => {
    const chosen = openPalace(start, 4);
    expect(selectedPalaceOf(chosen)).toBe(4);
    const back = chooseView(chooseView(chosen, "bagua"), "palace");
    expect(selectedPalaceOf(back)).toBe(1);
    expect(selectedPalaceOf(chooseView(chosen, "bagua"))).toBeNull(); // a trigram is no palace
  });

  it("the figure view starts at the plate; a sub-view closes the viewer", () => {
    const onFigure: ReferenceState = { ...start, view: "figure", figureView: "fig.suanshu", viewer: "fig.suanshu" };
    expect(chooseView(onFigure, "figure").figureView).toBe("plate");
    expect(chooseView(onFigure, "palace").figureView).toBe("fig.suanshu"); // kept until the figure view is pressed again
    expect(chooseFigureView(onFigure, "fig.xiangwei")).toMatchObject({ figureView: "fig.xiangwei", viewer: null });
  });
});

describe("choosing a search hit", () => {
  const searching: ReferenceState = { ...start, query: "乾", view: "hex", open: null };

  it.each([
    [{ kind: "palace", id: "6" }, { view: "palace", open: 6 }, "palace-row-6"],
    [{ kind: "bagua", id: "ba.li" }, { view: "bagua", open: "ba.li" }, "gua-row-ba.li"],
    [{ kind: "hexagram", id: "hx.0001" }, { view: "hex", open: "hx.0001" }, "gua-row-hx.0001"],
    [{ kind: "figure", id: "fig.hetu-luoshu" }, { view: "figure", figureView: "fig.hetu-luoshu", viewer: "fig.hetu-luoshu" }, undefined],
  ] as const)("%j opens %j", (hit, expected, scrollTo) => {
    const chosen = chooseHit(searching, hit);
    expect(chosen.state).toMatchObject({ ...expected, query: "" });
    expect(chosen.scrollTo).toBe(scrollTo);
  });

  it("a palace hit's id is read back as an integer, so the plate marks it", () => {
    expect(selectedPalaceOf(chooseHit(searching, { kind: "palace", id: "5" }).state)).toBe(5);
  });
});
