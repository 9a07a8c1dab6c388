import type { Record } from "../data/record";
import { formatWhenShort } from "../data/time";
import { drawRole, kindKeyOfLabel, lotteryKind, numberRange } from "./kinds";
import type { DrawRole, LotteryKindKey } from "./kinds";
import { findNumberSourceEntry, indexMentionedRecords, mentionedRecords } from "./numberSources";
import type { NumberSourceEntry } from "./numberSources";
import { twoDigits } from "./twoDigits";

/** The (kind, part, number) whose sources the number view shows. */
export interface NumbersSelection {
  kind: LotteryKindKey;
  role: DrawRole;
  number: number;
}

/** The view's selection, and whether the first selection from the index has been made this visit. */
export interface NumbersViewState {
  selection: NumbersSelection;
  firstEntryTaken: boolean;
}

/** How the view starts on every visit: 澳术 平码 01, the index not yet consulted. */
export const initialNumbersView: NumbersViewState = { selection: { kind: "aomen", role: "flat", number: 1 }, firstEntryTaken: false };

/** The columns of the number grid; the arrow keys move by rows of this width. */
export const GRID_COLUMNS = 7;

/**
 * The selection with its number inside the part's range, 1 otherwise (an index
 * entry may hold a number no grid cell shows, e.g. 福术 平码 40).
 *
 * @example
 *   withinRange({ kind: "fc", role: "special", number: 49 }); // { kind: "fc", role: "special", number: 1 }
 */
export function withinRange(selection: NumbersSelection): NumbersSelection {
  const max = numberRange(selection.kind, selection.role).length;
  return selection.number >= 1 && selection.number <= max ? selection : { ...selection, number: 1 };
}

/**
 * The state once an index is known: the first time it is not empty, its first
 * entry becomes the selection; afterwards the state stays as it is.
 *
 * @example
 *   takeFirstEntry(initialNumbersView, index).selection; // { kind: "aomen", role: "flat", number: 3 }
 */
export function takeFirstEntry(state: NumbersViewState, index: readonly NumberSourceEntry[]): NumbersViewState {
  const first = index[0];
  if (state.firstEntryTaken || !first) return state;
  return { selection: withinRange({ kind: first.type, role: first.role, number: first.number }), firstEntryTaken: true };
}

/**
 * A kind or part chosen from the tabs: the number starts again at 1.
 *
 * @example
 *   choosePart({ kind: "aomen", role: "special", number: 49 }, "fc", "special"); // { kind: "fc", role: "special", number: 1 }
 */
export function choosePart(selection: NumbersSelection, kind: LotteryKindKey, role: DrawRole): NumbersSelection {
  if (kind === selection.kind && role === selection.role) return selection;
  return { kind, role, number: 1 };
}

/** What the view takes from the records, each record's mention read once. */
export interface NumberSources {
  index: NumberSourceEntry[];
  /** For each kind, how many live records mention a draw of it, whether their own number is in it or not. */
  counts: { [K in LotteryKindKey]: number };
}

/**
 * The number source index of the records and the count of records per kind.
 *
 * @example
 *   readNumberSources([record({ source: "体术特码 09", shu: 4 })]);
 *   // { index: [], counts: { aomen: 0, hk: 0, fc: 0, dlt: 1 } }
 */
export function readNumberSources(records: readonly Record[]): NumberSources {
  const mentioned = mentionedRecords(records);
  const counts = { aomen: 0, hk: 0, fc: 0, dlt: 0 };
  for (const { mention } of mentioned) counts[kindKeyOfLabel(mention.type)] += 1;
  return { index: indexMentionedRecords(mentioned), counts };
}

/** One cell of the number grid. */
export interface NumberCell {
  number: number;
  /** "{n} 源", or "—" without sources. */
  countText: string;
  active: boolean;
  empty: boolean;
}

/**
 * The grid of the selected kind and part: one cell per number of the range.
 *
 * @example
 *   numberCells(index, { kind: "aomen", role: "special", number: 7 })[6];
 *   // { number: 7, countText: "1 源", active: true, empty: false }
 */
export function numberCells(index: readonly NumberSourceEntry[], selection: NumbersSelection): NumberCell[] {
  const counts = new Map<number, number>();
  for (const entry of index) {
    if (entry.type === selection.kind && entry.role === selection.role) counts.set(entry.number, entry.sources.length);
  }
  return numberRange(selection.kind, selection.role).map((number) => {
    const count = counts.get(number) ?? 0;
    return { number, countText: count > 0 ? `${count} 源` : "—", active: number === selection.number, empty: count === 0 };
  });
}

/** One source record as the detail lists it. */
export interface SourceItem {
  /** Unique within the list: a record stands twice where its number occurs twice in the part. */
  key: string;
  recordId: string;
  roleLabel: string;
  /** The short occurrence date, or "未记日期". */
  when: string;
  content: string;
}

/** The detail section of the selected number. */
export interface NumberDetail {
  kindLabel: string;
  roleLabel: string;
  numberText: string;
  /** Latest occurrence first; empty when the number has no sources. */
  sources: SourceItem[];
}

/**
 * The detail of the selection: its head and its source records.
 *
 * @example
 *   numberDetail(index, { kind: "aomen", role: "special", number: 7 }).sources[0];
 *   // { key: "rec.1:1", recordId: "rec.1", roleLabel: "特码", when: "3月5日", content: "两只鸟" }
 */
export function numberDetail(index: readonly NumberSourceEntry[], selection: NumbersSelection): NumberDetail {
  const entry = findNumberSourceEntry(index, selection.kind, selection.role, selection.number);
  const sources = (entry?.sources ?? []).map(({ row, role, position }) => ({
    key: `${row.id}:${position}`,
    recordId: row.id,
    roleLabel: drawRole(role).label,
    when: formatWhenShort(row) || "未记日期",
    content: row.content,
  }));
  return { kindLabel: lotteryKind(selection.kind).label, roleLabel: drawRole(selection.role).label, numberText: twoDigits(selection.number), sources };
}

/**
 * What "新增术普记录" presets on the compose form: the selected kind, part and number.
 *
 * @example
 *   newRecordPreset({ kind: "hk", role: "special", number: 7 }); // { type: "hk", role: "special", number: 7 }
 */
export function newRecordPreset(selection: NumbersSelection): { type: LotteryKindKey; role: DrawRole; number: number } {
  return { type: selection.kind, role: selection.role, number: selection.number };
}

/**
 * The cell a key moves the focus to in a grid of `count` cells, `columns` wide,
 * or undefined when the key does not move it: the arrows step one cell or one
 * row and stop at the edges, Home and End go to the first and last cell.
 *
 * @example
 *   cellIndexAfterKey("ArrowDown", 3, 49, 7); // 10
 *   cellIndexAfterKey("ArrowDown", 45, 49, 7); // 45
 *   cellIndexAfterKey("Enter", 3, 49, 7); // undefined
 */
export function cellIndexAfterKey(key: string, index: number, count: number, columns: number): number | undefined {
  const step = { ArrowLeft: -1, ArrowRight: 1, ArrowUp: -columns, ArrowDown: columns }[key];
  if (step !== undefined) {
    const next = index + step;
    return next >= 0 && next < count ? next : index;
  }
  if (key === "Home") return 0;
  if (key === "End") return count - 1;
  return undefined;
}
