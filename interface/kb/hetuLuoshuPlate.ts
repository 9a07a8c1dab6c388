import { luoshuCells } from "./plateGeometry";

/** A straight stroke of a plate, from (x1, y1) to (x2, y2). */
export interface PlateLine {
  readonly x1: number;
  readonly y1: number;
  readonly x2: number;
  readonly y2: number;
}

const gridLeft = 60;
const gridTop = 100;
const cell = 90;
const gridSteps = [0, 1, 2, 3].map((step) => step * cell);

/**
 * The 3 × 3 grid of the Hetu–Luoshu plate (420 × 440): four horizontal lines, then four vertical ones.
 *
 * @example
 *   hetuLuoshuGrid()[0]; // { x1: 60, y1: 100, x2: 330, y2: 100 }
 */
export function hetuLuoshuGrid(): PlateLine[] {
  const across = gridSteps.map((step) => ({ x1: gridLeft, y1: gridTop + step, x2: gridLeft + 3 * cell, y2: gridTop + step }));
  const down = gridSteps.map((step) => ({ x1: gridLeft + step, y1: gridTop, x2: gridLeft + step, y2: gridTop + 3 * cell }));
  return [...across, ...down];
}

/**
 * The Luoshu numbers at their cells' centres, top row first.
 *
 * @example
 *   hetuLuoshuNumbers()[1]; // { number: 9, x: 195, y: 145 }
 */
export function hetuLuoshuNumbers(): { number: number; x: number; y: number }[] {
  return luoshuCells.map(({ number, column, row }) => ({ number, x: gridLeft + cell / 2 + cell * column, y: gridTop + cell / 2 + cell * row }));
}

/**
 * The four red arrows round the grid, each ending in an arrowhead: a clockwise circulation
 * (above to the right, down the right, below to the left, up the left).
 *
 * @example
 *   hetuLuoshuArrows[1]; // { x1: 346, y1: 140, x2: 346, y2: 330 }
 */
export const hetuLuoshuArrows: readonly PlateLine[] = [
  { x1: 100, y1: 84, x2: 290, y2: 84 },
  { x1: 346, y1: 140, x2: 346, y2: 330 },
  { x1: 290, y1: 386, x2: 100, y2: 386 },
  { x1: 44, y1: 330, x2: 44, y2: 140 },
];

/** A note on the plate: plain notes are small and muted, red ones the manuscript's marks. */
export interface HetuLuoshuNote {
  readonly text: string;
  readonly x: number;
  readonly y: number;
  readonly anchor: "start" | "middle" | "end";
  readonly red: boolean;
}

const note = (text: string, x: number, y: number, anchor: HetuLuoshuNote["anchor"] = "start", red = false): HetuLuoshuNote => ({ text, x, y, anchor, red });

/**
 * The seventeen notes of the plate: the observations in the cells, then the red marks.
 *
 * @example
 *   hetuLuoshuNotes[0]; // { text: "燕子", x: 105, y: 118, anchor: "middle", red: false }
 */
export const hetuLuoshuNotes: readonly HetuLuoshuNote[] = [
  note("燕子", 105, 118, "middle"),
  note("狗", 158, 118),
  note("斑鸠", 232, 118, "end"),
  note("喜鹊", 326, 140, "end"),
  note("蝙蝠", 168, 206),
  note("飞机", 285, 206, "middle"),
  note("八哥", 105, 298, "middle"),
  note("长尾鸟", 195, 298, "middle"),
  note("白鹭鸟", 285, 298, "middle"),
  note("长尾鸟 · 杆树尖楼台上", 195, 406, "middle"),
  note("位", 68, 182, "start", true),
  note("头", 158, 182, "start", true),
  note("前", 232, 182, "end", true),
  note("行", 68, 272, "start", true),
  note("身", 158, 272, "start", true),
  note("近", 232, 272, "end", true),
  note("逆", 68, 362, "start", true),
];

/**
 * The caption block under the plate: a label over a line of the manuscript, seven entries.
 *
 * @example
 *   hetuLuoshuCaption[2]; // { label: "口诀", text: "天地定位，山泽通气，雷风相搏，水火不相射。" }
 */
export const hetuLuoshuCaption: readonly { readonly label: string; readonly text: string }[] = [
  { label: "推术", text: "飞为成数，位置方向为位数，几位为几数；顺时走位、飞位为加位数。" },
  { label: "河图 · 先天八卦", text: "乾一 · 兑二 · 离三 · 震四 · 巽五 · 坎六 · 艮七 · 坤八" },
  { label: "口诀", text: "天地定位，山泽通气，雷风相搏，水火不相射。" },
  { label: "洛书 · 后天八卦", text: "戴九履一，左三右七，二四为肩，六八为足。" },
  { label: "口诀", text: "南离北坎，东震西兑；艮在东北，坤在西南。" },
  { label: "手稿示例", text: "望洋兴叹 · 贻笑大方 · 太仓一粟 · 井底之蛙 · 夏虫不可语冰 · 小身材大能量 · 位卑未敢忘忧国" },
  { label: "取术", text: "远物前术，近物后术；前后物相，为合数术。物位缺术，极少为真；相忘相和，阴阳易律。" },
];
