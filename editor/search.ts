// Searching, ordering, highlighting and paging the rows of the open file.

import type { Row } from "./rows";

export const rowsPerPage = 50;

/** 1: the number equals the query; 2: the content holds it; 3: the number's digits hold it; 4: every character occurs. */
export type Tier = 1 | 2 | 3 | 4;

export interface Hit {
  row: Row;
  tier: Tier | null;
}

function everyCharacterIn(query: string, text: string): boolean {
  return Array.from(query).every((character) => text.includes(character));
}

/**
 * A row's tier for a trimmed, non-empty query, or null when the row does not match.
 * @example tierOf({ shu: 17, content: "" }, "7") === 3
 */
export function tierOf(row: Pick<Row, "shu" | "content">, query: string): Tier | null {
  if (/^[0-9]+$/.test(query)) {
    if (row.shu === Number(query)) return 1;
    if (row.content.includes(query)) return 2;
    if (String(row.shu).includes(query)) return 3;
  } else if (row.content.includes(query)) {
    return 2;
  }
  return everyCharacterIn(query, row.content) ? 4 : null;
}

/** Newest date first in plain text order; rows without a date last; otherwise document order. */
function byDate(a: Row, b: Row): number {
  if (a.date !== b.date) {
    if (a.date === "") return 1;
    if (b.date === "") return -1;
    return a.date < b.date ? 1 : -1;
  }
  return a.index - b.index;
}

/**
 * The rows to show for a query, by tier and then by date; every row, by date, without a query.
 * @example searchRows(rows, " 7 ") ranks number 7 before content "7" before number 17
 */
export function searchRows(rows: readonly Row[], rawQuery: string): Hit[] {
  const query = rawQuery.trim();
  if (query === "") return [...rows].sort(byDate).map((row) => ({ row, tier: null }));
  const hits: { row: Row; tier: Tier }[] = [];
  for (const row of rows) {
    const tier = tierOf(row, query);
    if (tier !== null) hits.push({ row, tier });
  }
  return hits.sort((a, b) => a.tier - b.tier || byDate(a.row, b.row));
}

/**
 * The small label of a tier.
 * @example tierLabel(1, "7") === "术 = 7"; tierLabel(2, "7") === ""
 */
export function tierLabel(tier: Tier | null, query: string): string {
  switch (tier) {
    case 1:
      return `术 = ${query.trim()}`;
    case 3:
      return `数位含 ${query.trim()}`;
    case 4:
      return "相关";
    default:
      return "";
  }
}

export interface Segment {
  text: string;
  marked: boolean;
}

function pushSegment(segments: Segment[], text: string, marked: boolean): void {
  if (text === "") return;
  const last = segments.at(-1);
  if (last && last.marked === marked) last.text += text;
  else segments.push({ text, marked });
}

/**
 * The text split into marked and plain parts: every occurrence of the query when it occurs,
 * otherwise every character that the query holds.
 * @example highlight("白色的鹭", "白鹭") → ^白 色的 ^鹭
 */
export function highlight(text: string, rawQuery: string): Segment[] {
  const query = rawQuery.trim();
  const segments: Segment[] = [];
  if (query === "") {
    pushSegment(segments, text, false);
    return segments;
  }
  if (text.includes(query)) {
    let from = 0;
    for (let at = text.indexOf(query); at >= 0; at = text.indexOf(query, from)) {
      pushSegment(segments, text.slice(from, at), false);
      pushSegment(segments, query, true);
      from = at + query.length;
    }
    pushSegment(segments, text.slice(from), false);
    return segments;
  }
  for (const character of text) pushSegment(segments, character, query.includes(character));
  return segments;
}

export interface Page<T> {
  items: T[];
  /** 1-based, clamped into range. */
  page: number;
  pages: number;
}

/**
 * One page of 50 items; there is always at least one page.
 * @example pageOf(Array(101), 9).page === 3 && pageOf(Array(101), 9).items.length === 1
 */
export function pageOf<T>(items: readonly T[], page: number): Page<T> {
  const pages = Math.max(1, Math.ceil(items.length / rowsPerPage));
  const current = Math.min(Math.max(1, Math.floor(page)), pages);
  return { items: items.slice((current - 1) * rowsPerPage, current * rowsPerPage), page: current, pages };
}

/**
 * The two-digit form of a number.
 * @example twoDigits(7) === "07"; twoDigits(100) === "100"
 */
export function twoDigits(value: number): string {
  return String(value).padStart(2, "0");
}
