import { isNumberKeyword, searchKeywords } from "./searchKeywords";

/** A piece of displayed text and whether it is highlighted. Joined, the pieces give the text back. */
export interface HighlightSegment {
  text: string;
  hit: boolean;
}

interface Range {
  start: number;
  end: number;
}

/** Every occurrence of `needle`, searching on after the end of each one found. */
function occurrences(text: string, needle: string, ranges: Range[]): void {
  for (let start = text.indexOf(needle); start >= 0; start = text.indexOf(needle, start + needle.length)) {
    ranges.push({ start, end: start + needle.length });
  }
}

function keywordRanges(text: string, keywords: readonly string[]): Range[] {
  const ranges: Range[] = [];
  for (const keyword of keywords) {
    if (text.includes(keyword)) occurrences(text, keyword, ranges);
    // A number that does not occur is not marked digit by digit: it never matched that way.
    else if (!isNumberKeyword(keyword)) for (const character of new Set(keyword)) occurrences(text, character, ranges);
  }
  return ranges;
}

/** Sorted by start, then end; overlapping or touching ranges become one. */
function mergeRanges(ranges: Range[]): Range[] {
  ranges.sort((a, b) => a.start - b.start || a.end - b.end);
  const merged: Range[] = [];
  for (const range of ranges) {
    const last = merged.at(-1);
    if (last && range.start <= last.end) last.end = Math.max(last.end, range.end);
    else merged.push({ ...range });
  }
  return merged;
}

/**
 * Splits a text into plain and highlighted pieces for a query: every
 * occurrence of a keyword that the text contains, else every occurrence of
 * each of its characters (not for a number keyword).
 *
 * @example
 *   highlightSegments("飞来一只鸟，飞走了", "飞走 鸟");
 *   // [{ text: "飞来一只", hit: false }, { text: "鸟", hit: true }, { text: "，", hit: false },
 *   //  { text: "飞走", hit: true }, { text: "了", hit: false }]
 *   highlightSegments("哈哈哈", "哈哈"); // [{ text: "哈哈", hit: true }, { text: "哈", hit: false }]
 */
export function highlightSegments(text: string, query: string): HighlightSegment[] {
  const ranges = mergeRanges(keywordRanges(text, searchKeywords(query)));
  if (ranges.length === 0) return [{ text, hit: false }];
  const segments: HighlightSegment[] = [];
  let position = 0;
  for (const { start, end } of ranges) {
    if (start > position) segments.push({ text: text.slice(position, start), hit: false });
    segments.push({ text: text.slice(start, end), hit: true });
    position = end;
  }
  if (position < text.length) segments.push({ text: text.slice(position), hit: false });
  return segments;
}

/**
 * The number keywords of a query that occur in a text, in query order and each
 * once: what a result row marks in the record's two-digit number and lists in its badge.
 *
 * @example
 *   numberKeywordsIn("05", "05 鸟 5 7 5"); // ["05", "5"]
 *   highlightSegments("05", numberKeywordsIn("05", "鸟 05").join(" "));
 *   // [{ text: "05", hit: true }]
 */
export function numberKeywordsIn(text: string, query: string): string[] {
  const found = searchKeywords(query).filter((keyword) => isNumberKeyword(keyword) && text.includes(keyword));
  return [...new Set(found)];
}
