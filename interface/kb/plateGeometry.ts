import type { LinePattern } from "./linePattern";

/**
 * The Luoshu square, top row first, south at the top: each number's cell as (column, row).
 *
 * @example
 *   luoshuCells.find((cell) => cell.number === 1); // { number: 1, column: 1, row: 2 }
 */
export const luoshuCells: readonly { readonly number: number; readonly column: number; readonly row: number }[] = [4, 9, 2, 3, 5, 7, 8, 1, 6].map(
  (number, index) => ({ number, column: index % 3, row: Math.floor(index / 3) }),
);

/** The Chinese numerals of 1–9, for palace labels. */
const numerals = ["一", "二", "三", "四", "五", "六", "七", "八", "九"];

/**
 * The element colours of the palace cells and the element legend, in legend order.
 *
 * @example
 *   elementColours.find((element) => element.name === "水")?.colour; // "#5A6E8C"
 */
export const elementColours: readonly { readonly name: string; readonly colour: string }[] = [
  { name: "木", colour: "#5B8C7B" },
  { name: "火", colour: "#C0553F" },
  { name: "土", colour: "#B08D4F" },
  { name: "金", colour: "#BFB8A8" },
  { name: "水", colour: "#5A6E8C" },
];

/**
 * A plate's font size: the base size grown with the text-size factor, by at most `cap`.
 *
 * @example
 *   plateFontSize(22, 1.18); // 23.76: 22 × 1.08
 *   plateFontSize(34, 1.18, Infinity); // 40.12: the full factor
 */
export function plateFontSize(base: number, figureScale: number, cap = 1.08): number {
  return Math.round(base * Math.min(figureScale, cap) * 100) / 100;
}

/** A rectangle of a plate's drawing. */
export interface PlateRect {
  readonly x: number;
  readonly y: number;
  readonly width: number;
  readonly height: number;
}

/** One outer or centre cell of the nine-palace plate. */
export interface NinePalaceCell {
  readonly palace: number;
  readonly cell: PlateRect;
  readonly centre: { readonly x: number; readonly y: number };
  /** The element colour mixed into the paper, or null for plain paper. */
  readonly tint: { readonly colour: string; readonly share: number } | null;
  readonly selected: boolean;
}

const cellSize = 140;
const gridStart = 90;

/**
 * The nine cells of the nine-palace plate (600 × 610) in Luoshu order: the selected one
 * tinted with 13 % of its element colour, the others 7 %; none tinted when `tinted` is off
 * (the theme shouhui) or the palace has no known element.
 *
 * @example
 *   ninePalaceCells({ selected: 1, elementOf: () => "水", tinted: true })[7];
 *   // { palace: 1, cell: { x: 230, y: 370, width: 140, height: 140 }, centre: { x: 300, y: 440 },
 *   //   tint: { colour: "#5A6E8C", share: 0.13 }, selected: true }
 */
export function ninePalaceCells(options: { selected: number | null; elementOf: (palace: number) => string | undefined; tinted: boolean }): NinePalaceCell[] {
  return luoshuCells.map(({ number, column, row }) => {
    const selected = number === options.selected;
    const colour = elementColours.find((element) => element.name === options.elementOf(number))?.colour;
    const x = gridStart + cellSize * column;
    const y = gridStart + cellSize * row;
    return {
      palace: number,
      cell: { x, y, width: cellSize, height: cellSize },
      centre: { x: x + cellSize / 2, y: y + cellSize / 2 },
      tint: options.tinted && colour ? { colour, share: selected ? 0.13 : 0.07 } : null,
      selected,
    };
  });
}

const barHeight = 10;
const barGap = 6;
const barHalfWidth = 29;
const brokenHalfWidth = 24;

/**
 * The bars of a trigram centred at (x, y − 22) over a cell centre: three bars 10 high with 6
 * between them, the top one the pattern's third value; a solid bar 58 wide, a broken one two
 * bars of 24. A pattern that is not three lines (an unknown trigram) draws three broken bars.
 *
 * @example
 *   plateTrigramBars([0, 1, 0], { x: 300, y: 440 })[0]; // { x: 271, y: 397, width: 24, height: 10 }: 坎's top bar, left half
 */
export function plateTrigramBars(pattern: LinePattern | undefined, centre: { x: number; y: number }): PlateRect[] {
  const lines = pattern?.length === 3 ? pattern : [0, 0, 0];
  const top = centre.y - 22 - (3 * barHeight + 2 * barGap) / 2;
  const left = centre.x - barHalfWidth;
  return [2, 1, 0].flatMap((line, index) => {
    const y = top + index * (barHeight + barGap);
    if (lines[line] === 1) return [{ x: left, y, width: 2 * barHalfWidth, height: barHeight }];
    return [
      { x: left, y, width: brokenHalfWidth, height: barHeight },
      { x: centre.x + barHalfWidth - brokenHalfWidth, y, width: brokenHalfWidth, height: barHeight },
    ];
  });
}

/**
 * The label plate under a trigram: 112 × 30, its text centred 46 below the cell centre.
 *
 * @example
 *   palaceLabel(4, "巽", { x: 160, y: 160 }); // { plate: { x: 104, y: 184, width: 112, height: 30 }, text: "巽卦·四", textAt: { x: 160, y: 206 } }
 */
export function palaceLabel(palace: number, name: string, centre: { x: number; y: number }) {
  return {
    plate: { x: centre.x - 56, y: centre.y + 24, width: 112, height: 30 },
    text: `${name}卦·${numerals[palace - 1] ?? ""}`,
    textAt: { x: centre.x, y: centre.y + 46 },
  };
}

/**
 * The theme colour a palace's trigram is drawn in on the plate.
 *
 * @example
 *   plateTrigramColour(9); // "np-red"
 *   plateTrigramColour(1); // "np-teal"
 */
export function plateTrigramColour(palace: number): "np-red" | "np-teal" {
  return [3, 4, 8, 9].includes(palace) ? "np-red" : "np-teal";
}
