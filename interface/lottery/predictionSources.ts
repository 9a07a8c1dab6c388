import type { Record } from "../data/record";
import { parseDrawMention } from "./drawMention";
import type { DrawMention } from "./drawMention";
import type { DrawRole, LotteryKindKey } from "./kinds";
import { kindKeyOfLabel } from "./kinds";

/** The numbers a mention puts in one part: a single-number mention only in its own part. */
function numbersInPart(mention: DrawMention, role: DrawRole): readonly number[] {
  if (mention.role !== null) return mention.role === role ? mention.numbers : [];
  return role === "flat" ? mention.front : mention.back;
}

/** Latest occurrence first; a record without a time sorts last. */
function latestFirst(a: Record, b: Record): number {
  const keyA = a.occurred_at ?? "";
  const keyB = b.occurred_at ?? "";
  return keyA < keyB ? 1 : keyA > keyB ? -1 : 0;
}

/**
 * The records that support a predicted number: their own number is that number
 * and their source mentions a draw of the same kind in which it stands in the
 * same part. Latest `occurred_at` first, records without a time last.
 *
 * @example
 *   findPredictionSources([record({ shu: 7, source: "香港平码 07" })], "hk", "flat", 7);    // [that record]
 *   findPredictionSources([record({ shu: 7, source: "香港平码 07" })], "hk", "special", 7); // []
 */
export function findPredictionSources(records: readonly Record[], kind: LotteryKindKey, role: DrawRole, number: number): Record[] {
  return records
    .filter((row) => {
      if (row.shu !== number) return false;
      const mention = parseDrawMention(row.source, row.shu);
      return mention !== undefined && kindKeyOfLabel(mention.type) === kind && numbersInPart(mention, role).includes(number);
    })
    .sort(latestFirst);
}
