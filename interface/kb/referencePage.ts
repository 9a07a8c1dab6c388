import type { FigureId } from "./figures";
import type { KnowledgeBaseContent } from "./knowledgeBase";
import { publicKnowledgeBase } from "./knowledgeBase";
import type { ReferenceHit } from "./referenceSearch";

/** The four views of the reference page. */
export type ReferenceView = "palace" | "bagua" | "hex" | "figure";

/** What the figure view shows: the Hetu–Luoshu plate or one of the figures. */
export type FigureSubView = "plate" | FigureId;

/**
 * The open row: `undefined` while not chosen yet (the view's first entry counts as open),
 * `null` when every row is closed, else a palace id or a gua id.
 */
export type OpenEntry = number | string | null | undefined;

/**
 * The reference page's state for one visit.
 *
 * @example
 *   const state: ReferenceState = { view: "palace", open: undefined, figureView: "plate", viewer: null, query: "" };
 */
export interface ReferenceState {
  readonly view: ReferenceView;
  readonly open: OpenEntry;
  readonly figureView: FigureSubView;
  readonly viewer: FigureId | null;
  readonly query: string;
}

/** A view's button label, the title of its section and the note beside it. */
export interface ReferenceViewInfo {
  readonly view: ReferenceView;
  readonly label: string;
  readonly title: string;
  readonly note: string;
}

/**
 * The views in button order.
 *
 * @example
 *   referenceViews.map((view) => view.label); // ["九宫", "八卦", "六十四卦", "河图洛书"]
 */
export const referenceViews: readonly ReferenceViewInfo[] = [
  { view: "palace", label: "九宫", title: "洛书九宫", note: "戴九履一 · 左三右七 · 二四为肩 · 六八为足" },
  { view: "bagua", label: "八卦", title: "八卦", note: "共 8 条 · 点任一条展开" },
  { view: "hex", label: "六十四卦", title: "六十四卦", note: "共 64 条 · 点任一条展开" },
  { view: "figure", label: "河图洛书", title: "河图洛书", note: "图版 · 相位 · 算法 · 手稿原图" },
];

/**
 * The figure sub-views in button order.
 *
 * @example
 *   figureSubViews[3]; // { value: "fig.hetu-luoshu", label: "手稿原图" }
 */
export const figureSubViews: readonly { readonly value: FigureSubView; readonly label: string }[] = [
  { value: "plate", label: "河图洛书" },
  { value: "fig.xiangwei", label: "相位图" },
  { value: "fig.suanshu", label: "算法图" },
  { value: "fig.hetu-luoshu", label: "手稿原图" },
];

/**
 * A fresh visit: the palace view, nothing chosen, no query.
 *
 * @example
 *   openEntryOf(initialReferenceState); // 1: 坎 counts as open
 */
export const initialReferenceState: ReferenceState = { view: "palace", open: undefined, figureView: "plate", viewer: null, query: "" };

type ViewData = Pick<KnowledgeBaseContent, "palace" | "gua">;

/**
 * The entry that counts as open while none is chosen: the view's first one, none in the figure view.
 *
 * @example
 *   defaultOpenEntry("bagua"); // "ba.qian"
 *   defaultOpenEntry("hex"); // "hx.0001"
 */
export function defaultOpenEntry(view: ReferenceView, data: ViewData = publicKnowledgeBase.content): number | string | null {
  if (view === "palace") return data.palace[0]?.id ?? null;
  if (view === "figure") return null;
  const kind = view === "bagua" ? "bagua" : "hexagram";
  return data.gua.find((entry) => entry.kind === kind)?.id ?? null;
}

/**
 * The row that is open now.
 *
 * @example
 *   openEntryOf({ ...initialReferenceState, open: null }); // null: every row closed
 */
export function openEntryOf(state: ReferenceState, data?: ViewData): number | string | null {
  return state.open === undefined ? defaultOpenEntry(state.view, data) : state.open;
}

/**
 * The palace the nine-palace plate marks: the open entry when it is a palace.
 *
 * @example
 *   selectedPalaceOf(initialReferenceState); // 1
 */
export function selectedPalaceOf(state: ReferenceState, data?: ViewData): number | null {
  const open = openEntryOf(state, data);
  return typeof open === "number" ? open : null;
}

/**
 * Makes a view current; the open entry goes back to not chosen, and the figure view starts at the plate.
 *
 * @example
 *   chooseView({ ...initialReferenceState, open: 3 }, "palace").open; // undefined: 坎 is open again
 */
export function chooseView(state: ReferenceState, view: ReferenceView): ReferenceState {
  return { ...state, view, open: undefined, figureView: view === "figure" ? "plate" : state.figureView };
}

/**
 * A press on a row's head: closes the row when it is open (by default or by choice), else opens it.
 *
 * @example
 *   toggleEntry(initialReferenceState, 1).open; // null
 *   toggleEntry(initialReferenceState, 9).open; // 9
 */
export function toggleEntry(state: ReferenceState, entry: number | string, data?: ViewData): ReferenceState {
  return { ...state, open: openEntryOf(state, data) === entry ? null : entry };
}

/**
 * Selects a figure sub-view, closing the viewer.
 *
 * @example
 *   chooseFigureView(state, "fig.suanshu"); // { …, figureView: "fig.suanshu", viewer: null }
 */
export function chooseFigureView(state: ReferenceState, figureView: FigureSubView): ReferenceState {
  return { ...state, figureView, viewer: null };
}

/**
 * The element id of a row, by which it is scrolled into view.
 *
 * @example
 *   rowElementId(1); // "palace-row-1"
 *   rowElementId("hx.0003"); // "gua-row-hx.0003"
 */
export function rowElementId(entry: number | string): string {
  return typeof entry === "number" ? `palace-row-${entry}` : `gua-row-${entry}`;
}

/**
 * Chooses a search hit: the query empties, the hit's view becomes current and its entry opens
 * (a figure opens in the viewer over its sub-view). `scrollTo` names the row to bring into view.
 *
 * @example
 *   chooseHit(state, { kind: "palace", id: "6", … }); // { state: { view: "palace", open: 6, query: "", … }, scrollTo: "palace-row-6" }
 */
export function chooseHit(state: ReferenceState, hit: Pick<ReferenceHit, "kind" | "id">): { state: ReferenceState; scrollTo?: string } {
  const cleared = { ...state, query: "" };
  switch (hit.kind) {
    case "palace": {
      const id = Number.parseInt(hit.id, 10);
      return { state: { ...cleared, view: "palace", open: id }, scrollTo: rowElementId(id) };
    }
    case "bagua":
    case "hexagram":
      return { state: { ...cleared, view: hit.kind === "bagua" ? "bagua" : "hex", open: hit.id }, scrollTo: rowElementId(hit.id) };
    case "figure": {
      const figure = hit.id as FigureId;
      return { state: { ...cleared, view: "figure", open: undefined, figureView: figure, viewer: figure } };
    }
  }
}

/**
 * A press on a palace cell of the nine-palace plate: that palace's row opens.
 *
 * @example
 *   openPalace(initialReferenceState, 4).open; // 4
 */
export function openPalace(state: ReferenceState, id: number): ReferenceState {
  return { ...state, open: id };
}
