/** The three reference figures, in display order. */
export type FigureId = "fig.xiangwei" | "fig.suanshu" | "fig.hetu-luoshu";

/**
 * What the page knows of a reference figure before showing it: its texts and the kind
 * of its picture. The picture itself (a drawing's text, the photograph's file) is
 * loaded only when the figure is shown.
 *
 * @example
 *   figureList[2]; // { id: "fig.hetu-luoshu", title: "手稿原图", picture: "photograph", … }
 */
export interface FigureEntry {
  readonly id: FigureId;
  readonly title: string;
  readonly subtitle: string;
  readonly caption: string;
  /** A vector drawing shown inline (so it takes the theme's colours), or a photograph shown as an image. */
  readonly picture: "drawing" | "photograph";
}

/**
 * The figure list, small enough to load at start-up: the reference search reads it.
 *
 * @example
 *   figureList.map((figure) => figure.id); // ["fig.xiangwei", "fig.suanshu", "fig.hetu-luoshu"]
 */
export const figureList: readonly FigureEntry[] = [
  {
    id: "fig.xiangwei",
    title: "相位图 · 三观界形法术数图",
    subtitle: "手绘参考稿 · 天 / 地 / 人 · 形法术数",
    caption: "参考稿：把上观（天）、中观（地）、下观（人）与形、法、术、数四层并置，底部以洛书九宫为盘。具体取数法以你的手稿 / 口传为准。",
    picture: "drawing",
  },
  {
    id: "fig.suanshu",
    title: "算法图 · 洛书内术数位图",
    subtitle: "手绘参考稿 · 洛书九宫 · 数位表",
    caption: "参考稿：洛书九宫的数、卦、方位、五行对照；外圈顺逆、内术数位与手稿里的位 / 行 / 头 / 前 / 身 / 近批注。具体取数法以你的手稿 / 口传为准。",
    picture: "drawing",
  },
  {
    id: "fig.hetu-luoshu",
    title: "手稿原图",
    subtitle: "用户手写原稿 · 与上方重绘图对照",
    caption: "河图洛书 · 先后天八卦演化、推术口诀（用户手稿）",
    picture: "photograph",
  },
];

/**
 * A figure by id.
 *
 * @example
 *   figureById("fig.suanshu")?.title; // "算法图 · 洛书内术数位图"
 */
export function figureById(id: string): FigureEntry | undefined {
  return figureList.find((figure) => figure.id === id);
}
