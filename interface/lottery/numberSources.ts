import { isLive } from "../data/record";
import type { Record } from "../data/record";
import { parseDrawMention } from "./drawMention";
import type { DrawMention } from "./drawMention";
import type { DrawRole, LotteryKindKey } from "./kinds";
import { kindKeyOfLabel } from "./kinds";

/** One record standing under a number: its part and its 1-based place within that part. */
export interface NumberSource {
  row: Record;
  role: DrawRole;
  position: number;
}

/** The records whose own number sits in the draw they mention, for one (kind, part, number). */
export interface NumberSourceEntry {
  type: LotteryKindKey;
  role: DrawRole;
  number: number;
  sources: NumberSource[];
}

function entryKey(type: LotteryKindKey, role: DrawRole, number: number): string {
  return `${type}|${role}|${number}`;
}

function compareText(a: string, b: string): number {
  return a < b ? -1 : a > b ? 1 : 0;
}

/** Latest occurrence first; a record without a time compares as the empty text and sorts last. */
function compareSources(a: NumberSource, b: NumberSource): number {
  return compareText(b.row.occurred_at ?? "", a.row.occurred_at ?? "");
}

function compareEntries(a: NumberSourceEntry, b: NumberSourceEntry): number {
  return compareText(a.type, b.type) || compareText(a.role, b.role) || a.number - b.number;
}

/** The parts of a mention to walk, each with the numbers that stand in it. */
function walkedParts(mention: DrawMention): [DrawRole, number[]][] {
  if (mention.role) return [[mention.role, mention.numbers]];
  return [
    ["flat", mention.front],
    ["special", mention.back],
  ];
}

/** A live record with the draw its source mentions. */
export interface MentionedRecord {
  row: Record;
  mention: DrawMention;
}

/**
 * The live records whose source mentions a draw, each with its mention, in the given order.
 *
 * @example
 *   mentionedRecords([record({ source: "香港特码 07", shu: 8 }), record({ source: null })]).length; // 1
 */
export function mentionedRecords(records: readonly Record[]): MentionedRecord[] {
  const mentioned: MentionedRecord[] = [];
  for (const row of records) {
    if (!isLive(row)) continue;
    const mention = parseDrawMention(row.source, row.shu);
    if (mention) mentioned.push({ row, mention });
  }
  return mentioned;
}

/**
 * Indexes the live records by (kind, part, number): a record stands under its
 * own number wherever that number occurs in the draw it mentions, twice when
 * it occurs twice in one part. Entries come ordered by kind key, then role,
 * then number; sources within an entry latest first.
 *
 * @example
 *   buildNumberSourceIndex([record({ source: "香港特码 07", shu: 7 })]);
 *   // [{ type: "hk", role: "special", number: 7,
 *   //    sources: [{ row: …, role: "special", position: 1 }] }]
 */
export function buildNumberSourceIndex(records: readonly Record[]): NumberSourceEntry[] {
  return indexMentionedRecords(mentionedRecords(records));
}

/**
 * `buildNumberSourceIndex` over records whose mentions are already read, for a
 * caller that needs the mentions for more than the index.
 *
 * @example
 *   indexMentionedRecords(mentionedRecords(records)); // as buildNumberSourceIndex(records)
 */
export function indexMentionedRecords(mentioned: readonly MentionedRecord[]): NumberSourceEntry[] {
  const entries = new Map<string, NumberSourceEntry>();
  for (const { row, mention } of mentioned) {
    const type = kindKeyOfLabel(mention.type);
    for (const [role, numbers] of walkedParts(mention)) {
      numbers.forEach((number, index) => {
        if (number !== row.shu) return;
        const key = entryKey(type, role, number);
        let entry = entries.get(key);
        if (!entry) {
          entry = { type, role, number, sources: [] };
          entries.set(key, entry);
        }
        entry.sources.push({ row, role, position: index + 1 });
      });
    }
  }
  const index = [...entries.values()];
  for (const entry of index) entry.sources.sort(compareSources);
  return index.sort(compareEntries);
}

/**
 * The entry of one (kind, part, number) in an index, or undefined when no record stands there.
 *
 * @example
 *   findNumberSourceEntry(index, "hk", "special", 7)?.sources.length; // 1
 */
export function findNumberSourceEntry(
  index: readonly NumberSourceEntry[],
  type: LotteryKindKey,
  role: DrawRole,
  number: number,
): NumberSourceEntry | undefined {
  return index.find((entry) => entry.type === type && entry.role === role && entry.number === number);
}
