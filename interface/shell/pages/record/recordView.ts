import type { ReadonlyRecord } from "../../../data/record";
import { sourceIndex } from "../../../data/recordOrder";
import { formatEnteredAt, formatWhen } from "../../../data/time";
import { guaNameById, symbolNameById } from "../../../kb/lookups";
import { parseDrawMention, type DrawMention } from "../../../lottery/drawMention";
import { kindKeyFor, type LotteryKindKey } from "../../../lottery/kinds";
import { twoDigits } from "../../../lottery/twoDigits";

// What the record page derives from one record, apart from the page.

/** One number of the draw line. */
export interface DrawNumber {
  value: number;
  /** The two-digit form. */
  text: string;
  /** The record's own number, marked as the hit; never a link. */
  own: boolean;
  /** The record of that number with exactly the same source, when there is one. */
  linkId: string | null;
  /** "---" stands before the first number of the back part when the front is not empty. */
  backStarts: boolean;
}

/** The mention part of the identity block; none for a record without a mention ("未分类"). */
export interface MentionLines {
  kindLabel: string;
  hitLabel: string;
  numbers: DrawNumber[];
}

/** One chip under the description: a tag, a symbol or a gua. */
export interface RecordChip {
  kind: "tag" | "symbol" | "gua";
  text: string;
}

/** Everything the record page shows of one record. */
export interface RecordView {
  /** The kind that tints the identity block, when the mention resolves to one. */
  kindKey: LotteryKindKey | null;
  /** The number in two-digit form, in the ring. */
  number: string;
  mention: MentionLines | null;
  /** "术（数） · {time}" */
  timeLine: string;
  content: string;
  chips: RecordChip[];
  derivation: string | null;
  /** "录入于 {YYYY-MM-DD HH:mm}" */
  enteredAt: string;
}

/**
 * How the record's number sits in the draw.
 *
 * @example
 *   hitLabel(parseDrawMention("香术特码 07", 7)); // "特码"
 *   hitLabel(parseDrawMention("大乐透 03.11.19.25.31.05.09", 5)); // "号码排序第 6 位"
 *   hitLabel(parseDrawMention("香术特码 07", 8)); // "不在中奖号码内"
 */
export function hitLabel(mention: DrawMention): string {
  if (mention.hitIndex === null) return "不在中奖号码内";
  if (mention.role) return mention.role === "special" ? "特码" : "平码";
  return `号码排序第 ${mention.hitIndex + 1} 位`;
}

/**
 * The draw line's numbers: each drawn number in order, the own number marked,
 * every other number a link to the record of that number with exactly the same
 * source (`bySource`, from `sourceIndex` over the live records, newest first).
 *
 * @example
 *   drawNumbers(parseDrawMention("澳门 1.2.3.4", 2), 2, new Map([[3, "rec.b"]]));
 *   // 01, 02 (own), --- 03 → rec.b, 04
 */
export function drawNumbers(mention: DrawMention, ownNumber: number, bySource: ReadonlyMap<number, string>): DrawNumber[] {
  return mention.numbers.map((value, index) => {
    const own = value === ownNumber;
    return {
      value,
      text: twoDigits(value),
      own,
      linkId: own ? null : (bySource.get(value) ?? null),
      backStarts: index === mention.front.length && mention.front.length > 0,
    };
  });
}

/**
 * The chips: tags by name (the id when no such tag exists), then "象·{name}",
 * then "卦·{name}" (the id when the knowledge base has no such entry).
 *
 * @example
 *   recordChips({ ...record, tag_ids: ["tag.1"], gua_ids: ["hx.0003"] }, new Map([["tag.1", "白鹭"]]));
 *   // [{ kind: "tag", text: "白鹭" }, { kind: "gua", text: "卦·水雷屯" }]
 */
export function recordChips(record: Pick<ReadonlyRecord, "tag_ids" | "symbol_ids" | "gua_ids">, tagNames: ReadonlyMap<string, string>): RecordChip[] {
  return [
    ...record.tag_ids.map((id): RecordChip => ({ kind: "tag", text: tagNames.get(id) ?? id })),
    ...record.symbol_ids.map((id): RecordChip => ({ kind: "symbol", text: `象·${symbolNameById.get(id) ?? id}` })),
    ...record.gua_ids.map((id): RecordChip => ({ kind: "gua", text: `卦·${guaNameById.get(id) ?? id}` })),
  ];
}

/**
 * The record page's view of one record. `liveRecords` are the live records in
 * list order (newest first), for the number links; `tagNames` maps tag ids to names.
 *
 * @example
 *   recordView(record, await listLiveRecords(), await tagNameMap()).mention?.hitLabel; // "特码"
 */
export function recordView(record: ReadonlyRecord, liveRecords: readonly ReadonlyRecord[], tagNames: ReadonlyMap<string, string>): RecordView {
  const mention = parseDrawMention(record.source, record.shu);
  return {
    kindKey: (mention ? kindKeyFor(mention.type) : undefined) ?? null,
    number: twoDigits(record.shu),
    mention: mention
      ? { kindLabel: mention.type, hitLabel: hitLabel(mention), numbers: drawNumbers(mention, record.shu, sourceIndex(liveRecords, record.source)) }
      : null,
    timeLine: `术（数） · ${formatWhen(record)}`,
    content: record.content,
    chips: recordChips(record, tagNames),
    derivation: record.derivation,
    enteredAt: formatEnteredAt(record.created_at),
  };
}

/**
 * The label and title of a number link.
 *
 * @example
 *   numberLinkLabel("07"); // "查看 07 号记录"
 */
export function numberLinkLabel(text: string): string {
  return `查看 ${text} 号记录`;
}
