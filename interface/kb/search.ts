import { compareRecords } from "../data/recordOrder";
import { isLive } from "../data/record";
import type { ReadonlyRecord } from "../data/record";
import { isNumberKeyword, searchKeywords } from "./searchKeywords";

/** How a keyword matched a record; the smaller the better. */
export type SearchTier = 1 | 2 | 3 | 4;

/** One record found by a query, with the tier of its weakest keyword. */
export interface SearchHit {
  row: ReadonlyRecord;
  tier: SearchTier;
}

/**
 * The result group headings, by tier.
 *
 * @example
 *   searchTierLabels[3]; // "术（数）的某一位含这个数"
 */
export const searchTierLabels: { readonly [T in SearchTier]: string } = {
  1: "术（数）正好是这个数",
  2: "正文里有这串字",
  3: "术（数）的某一位含这个数",
  4: "相关的（每个字都出现）",
};

/** A keyword prepared once per query, so the scan over the records does only substring tests. */
interface PreparedKeyword {
  text: string;
  /** The value of a number keyword; undefined for a text keyword. */
  value: number | undefined;
  /** The keyword's characters, each once, for the scattered-character test; empty when that test adds nothing to the whole one (one character). */
  characters: string[];
}

function prepareKeyword(text: string): PreparedKeyword {
  const characters = [...new Set(text)];
  return {
    text,
    value: isNumberKeyword(text) ? Number.parseInt(text, 10) : undefined,
    characters: characters.length === 1 && characters[0] === text ? [] : characters,
  };
}

/** The unpadded digits of each number 0–100, made once rather than for every record on every keystroke. */
const digitsOf = Array.from({ length: 101 }, (_, shu) => String(shu));

function tierOf(keyword: PreparedKeyword, record: ReadonlyRecord): SearchTier | undefined {
  if (keyword.value !== undefined) {
    if (keyword.value === record.shu) return 1;
    if (record.content.includes(keyword.text)) return 2;
    if ((digitsOf[record.shu] ?? String(record.shu)).includes(keyword.text)) return 3;
    return undefined;
  }
  if (record.content.includes(keyword.text)) return 2;
  if (keyword.characters.length > 0 && holdsEvery(record.content, keyword.characters)) return 4;
  return undefined;
}

/** A plain loop: this runs on every keystroke over up to every record. */
function holdsEvery(text: string, characters: readonly string[]): boolean {
  for (const character of characters) if (!text.includes(character)) return false;
  return true;
}

/**
 * The tier in which one keyword matches a record, or undefined when it does not.
 * A number keyword matches the number itself (1), the text (2) or a digit run
 * of the unpadded number (3); any other keyword the text whole (2) or
 * character by character (4).
 *
 * @example
 *   keywordTier("05", { ...record, shu: 5 });           // 1
 *   keywordTier("1", { ...record, shu: 21 });           // 3 (unless the text holds "1")
 *   keywordTier("飞走", { ...record, content: "走后飞" }); // 4
 */
export function keywordTier(keyword: string, record: ReadonlyRecord): SearchTier | undefined {
  return tierOf(prepareKeyword(keyword), record);
}

/** The worst tier over all keywords, or undefined when one of them does not match. */
function recordTier(keywords: readonly PreparedKeyword[], record: ReadonlyRecord): SearchTier | undefined {
  let tier: SearchTier = 1;
  for (const keyword of keywords) {
    const keywordResult = tierOf(keyword, record);
    if (keywordResult === undefined) return undefined;
    if (keywordResult > tier) tier = keywordResult;
  }
  return tier;
}

const byListOrder = (a: SearchHit, b: SearchHit) => compareRecords(a.row, b.row);

function inListOrder(hits: readonly SearchHit[]): boolean {
  return hits.every((hit, index) => index === 0 || byListOrder(hits[index - 1] ?? hit, hit) <= 0);
}

/**
 * Whether each array of records searched so far is in list order, read once per
 * array: a page searches the same array on every keystroke, and the hits of an
 * array in list order keep that order without a check of their own.
 */
const listOrdered = new WeakMap<readonly ReadonlyRecord[], boolean>();

function recordsInListOrder(records: readonly ReadonlyRecord[]): boolean {
  let ordered = listOrdered.get(records);
  if (ordered === undefined) {
    ordered = records.every((record, index) => index === 0 || compareRecords(records[index - 1] ?? record, record) <= 0);
    listOrdered.set(records, ordered);
  }
  return ordered;
}

/**
 * The live records that match every keyword of the query, best tier first,
 * then latest first (`occurred_at`, else `created_at`), then by id. A query
 * without keywords finds nothing. Records given in that list order (as the
 * pages hold them) are only split by tier, which keeps their order; an array
 * is read for its order once, so it must not be reordered in place after a search.
 *
 * @example
 *   searchRecords(records, "鸟 05");
 *   // [{ row: <numbered 5, text with 鸟>, tier: 2 }, …]
 */
export function searchRecords(records: readonly ReadonlyRecord[], query: string): SearchHit[] {
  const keywords = searchKeywords(query).map(prepareKeyword);
  if (keywords.length === 0) return [];
  const tiers: { [T in SearchTier]: SearchHit[] } = { 1: [], 2: [], 3: [], 4: [] };
  for (const row of records) {
    if (!isLive(row)) continue;
    const tier = recordTier(keywords, row);
    if (tier !== undefined) tiers[tier].push({ row, tier });
  }
  const ordered = [tiers[1], tiers[2], tiers[3], tiers[4]];
  if (!recordsInListOrder(records)) for (const hits of ordered) if (!inListOrder(hits)) hits.sort(byListOrder);
  return ordered.flat();
}

/** One group of the tiered result list. */
export interface SearchHitGroup {
  tier: SearchTier;
  label: string;
  /** The tier's count over all hits, those beyond the limit included. */
  count: number;
  /** The group's hits among the first `limit` hits. */
  hits: SearchHit[];
}

/**
 * Groups the first `limit` hits by tier, in tier order, each group counting
 * every hit of its tier. Tiers with no shown hit have no group.
 *
 * @example
 *   groupSearchHits(hits, 50);
 *   // [{ tier: 1, label: "术（数）正好是这个数", count: 3, hits: [...] },
 *   //  { tier: 3, label: "术（数）的某一位含这个数", count: 120, hits: [... 47 hits] }]
 */
export function groupSearchHits(hits: readonly SearchHit[], limit: number): SearchHitGroup[] {
  const counts = new Map<SearchTier, number>();
  for (const hit of hits) counts.set(hit.tier, (counts.get(hit.tier) ?? 0) + 1);
  const groups = new Map<SearchTier, SearchHitGroup>();
  for (const hit of hits.slice(0, Math.max(0, limit))) {
    let group = groups.get(hit.tier);
    if (!group) {
      group = { tier: hit.tier, label: searchTierLabels[hit.tier], count: counts.get(hit.tier) ?? 0, hits: [] };
      groups.set(hit.tier, group);
    }
    group.hits.push(hit);
  }
  return [...groups.values()].sort((a, b) => a.tier - b.tier);
}
