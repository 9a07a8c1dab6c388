import type { Record } from "../data/record";
import { mentionRole, parseDrawMention, type DrawMention } from "../lottery/drawMention";
import { kindKeyOfLabel, lotteryKinds } from "../lottery/kinds";
import type { DrawRole, LotteryKindKey } from "../lottery/kinds";

/** The lottery kind chosen in the search panel; `all` keeps every record. */
export type SearchKindFilter = "all" | LotteryKindKey;

/** The draw role chosen in the search panel; `all` keeps every record. */
export type SearchRoleFilter = "all" | DrawRole;

export interface SearchFilterOption<Key extends string> {
  key: Key;
  label: string;
  /** Tooltip text; empty where the label says enough. */
  hint: string;
}

/**
 * The chips of the kind group, `all` first, then the kinds in their fixed order.
 *
 * @example
 *   searchKindFilters.map((option) => option.label); // ["全部", "澳术", "香术", "福术", "体术"]
 */
export const searchKindFilters: readonly SearchFilterOption<SearchKindFilter>[] = [
  { key: "all", label: "全部", hint: "" },
  ...lotteryKinds.map((kind) => ({ key: kind.key, label: kind.label, hint: "" })),
];

/**
 * The chips of the role group.
 *
 * @example
 *   searchRoleFilters[0]; // { key: "all", label: "全部", hint: "平码和特码" }
 */
export const searchRoleFilters: readonly SearchFilterOption<SearchRoleFilter>[] = [
  { key: "all", label: "全部", hint: "平码和特码" },
  { key: "flat", label: "平码", hint: "前区号码" },
  { key: "special", label: "特码", hint: "后区号码" },
];

/**
 * Whether a record's draw mention passes the panel's filters: a kind other
 * than `all` keeps mentions of that kind; a role other than `all` keeps
 * mentions in which the record's number stands in that part of the draw (a
 * number that is not drawn has no role and is dropped). For callers that read
 * each mention once and filter many times.
 *
 * @example
 *   mentionMatchesSearchFilters(parseDrawMention("香港特码 07", 7), "hk", "special"); // true
 *   mentionMatchesSearchFilters(undefined, "all", "flat");                           // false
 */
export function mentionMatchesSearchFilters(mention: DrawMention | undefined, kind: SearchKindFilter, role: SearchRoleFilter): boolean {
  if (kind !== "all" && (!mention || kindKeyOfLabel(mention.type) !== kind)) return false;
  return role === "all" || mentionRole(mention) === role;
}

/**
 * Whether a record passes the panel's filters (see `mentionMatchesSearchFilters`).
 *
 * @example
 *   matchesSearchFilters({ ...record, source: "香港特码 07", shu: 7 }, "hk", "special"); // true
 *   matchesSearchFilters({ ...record, source: "香港特码 07", shu: 7 }, "hk", "flat");    // false
 *   matchesSearchFilters({ ...record, source: null }, "all", "all");                     // true
 */
export function matchesSearchFilters(record: Record, kind: SearchKindFilter, role: SearchRoleFilter): boolean {
  if (kind === "all" && role === "all") return true;
  return mentionMatchesSearchFilters(parseDrawMention(record.source, record.shu), kind, role);
}

/**
 * The records that pass the panel's filters, in the given order: what a search
 * runs over. The role filter narrows only search hits: the record list's
 * grouped list, shown while the query is empty, takes the kind filter alone.
 *
 * @example
 *   filterRecordsForSearch(liveRecords, "dlt", "special").length; // records with a 体术 back-zone hit
 */
export function filterRecordsForSearch(records: readonly Record[], kind: SearchKindFilter, role: SearchRoleFilter): Record[] {
  return records.filter((record) => matchesSearchFilters(record, kind, role));
}
