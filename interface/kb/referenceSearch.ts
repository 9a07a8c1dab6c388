import type { FigureEntry } from "./figures";
import type { KnowledgeBaseContent } from "./knowledgeBase";
import { hexagramTrigrams } from "./lookups";
import { hexagramTrigramLine, palaceSummary, trigramImageLine } from "./referenceTexts";

/** What a reference search hit points to. */
export type ReferenceHitKind = "palace" | "bagua" | "hexagram" | "figure";

/**
 * One hit of the reference search. `id` is the palace id as decimal text, the gua id or the figure id.
 *
 * @example
 *   const hit: ReferenceHit = { kind: "palace", id: "6", name: "乾宫", meta: "西北 · 金", score: 5 };
 */
export interface ReferenceHit {
  readonly kind: ReferenceHitKind;
  readonly id: string;
  readonly name: string;
  readonly meta: string;
  /** 5: exact name; 3: the name begins with the query; 2: the name holds it; 1: some other text holds it. */
  readonly score: number;
}

/**
 * The labels shown on hits, by kind.
 *
 * @example
 *   referenceHitKindLabel.hexagram; // "六十四卦"
 */
export const referenceHitKindLabel: Readonly<Record<ReferenceHitKind, string>> = {
  palace: "九宫",
  bagua: "八卦",
  hexagram: "六十四卦",
  figure: "河图洛书",
};

const kindOrder: Readonly<Record<ReferenceHitKind, number>> = { palace: 0, bagua: 1, hexagram: 2, figure: 3 };

/** Texts joined by single spaces, lower-cased: what a query may be found in. */
function searchText(parts: readonly (string | null | undefined)[]): string {
  return parts
    .map((part) => part ?? "")
    .join(" ")
    .toLowerCase();
}

/** The score of a name against the query: 5, 3 or 2 by the name, 1 by the other text, 0 for no hit. */
function nameScore(name: string, text: string, query: string): number {
  if (name === query) return 5;
  if (name.startsWith(query)) return 3;
  if (name.includes(query)) return 2;
  return text.includes(query) ? 1 : 0;
}

/**
 * Searches the palaces, the gua entries (with the terms of their aliases) and the figures
 * for a query, best first: by score, then palaces, trigrams, hexagrams and figures, then by
 * name in the platform's collation. A query of only spaces finds nothing.
 *
 * @example
 *   searchReference(publicKnowledgeBase.content, figureList, "乾").map((hit) => `${hit.name}:${hit.score}`);
 *   // ["乾宫:5", "乾:5", "乾为天:5", "离:1"]: the brief of 离 mentions 乾卦
 */
export function searchReference(data: Pick<KnowledgeBaseContent, "palace" | "gua" | "alias">, figures: readonly FigureEntry[], query: string): ReferenceHit[] {
  const needle = query.trim().toLowerCase();
  if (needle === "") return [];
  const guaById = new Map(data.gua.map((entry) => [entry.id, entry]));
  const aliasTerms = new Map<string, string[]>();
  for (const alias of data.alias) {
    if (alias.target_type === "gua") aliasTerms.set(alias.target_id, [...(aliasTerms.get(alias.target_id) ?? []), alias.term]);
  }

  const hits: ReferenceHit[] = [];
  const add = (hit: Omit<ReferenceHit, "score">, score: number) => {
    if (score > 0) hits.push({ ...hit, score });
  };
  for (const palace of data.palace) {
    const trigram = palace.gua_id === null ? undefined : guaById.get(palace.gua_id);
    const text = searchText([palace.name, palace.direction, palace.element, ...palace.keywords, trigram?.name]);
    add({ kind: "palace", id: String(palace.id), name: `${palace.name}宫`, meta: palaceSummary(palace) }, nameScore(palace.name.toLowerCase(), text, needle));
  }
  for (const entry of data.gua) {
    const text = searchText([
      entry.name,
      entry.short_name,
      entry.nature_image,
      entry.direction,
      entry.element,
      ...entry.keywords,
      entry.brief,
      ...(aliasTerms.get(entry.id) ?? []),
    ]);
    const exact = [entry.name, entry.short_name, entry.nature_image].some((value) => value !== null && value.toLowerCase() === needle);
    const score = exact ? 5 : nameScore(entry.name.toLowerCase(), text, needle);
    const trigram = entry.kind === "bagua";
    const meta = trigram ? trigramImageLine(entry) : hexagramTrigramLine(hexagramTrigrams(entry, guaById));
    add({ kind: trigram ? "bagua" : "hexagram", id: entry.id, name: entry.name, meta }, score);
  }
  for (const figure of figures) {
    const text = searchText([figure.title, figure.subtitle, figure.caption]);
    add({ kind: "figure", id: figure.id, name: figure.title, meta: figure.subtitle }, nameScore(figure.title.toLowerCase(), text, needle));
  }
  return hits.sort((a, b) => b.score - a.score || kindOrder[a.kind] - kindOrder[b.kind] || a.name.localeCompare(b.name));
}
