import type { GuaEntry } from "./knowledgeBase";
import { guaById as shippedGuaById, hexagramTrigrams } from "./lookups";

const derivedKeywordLimit = 8;
const describedKeywords = 3;

/**
 * A gua entry's keywords: its own when it has any (trigrams), else its upper trigram's
 * followed by its lower trigram's without repeats, at most eight.
 *
 * @example
 *   guaKeywords(guaById.get("hx.0003")!); // ["水", "沟渎", "隐伏", "矫輮", "弓轮", "加忧", "心病", "耳痛"]
 */
export function guaKeywords(entry: GuaEntry, guaById: ReadonlyMap<string, GuaEntry> = shippedGuaById): readonly string[] {
  if (entry.keywords.length > 0) return entry.keywords;
  const { upper, lower } = hexagramTrigrams(entry, guaById);
  const unique = new Set([...(upper?.keywords ?? []), ...(lower?.keywords ?? [])]);
  return [...unique].slice(0, derivedKeywordLimit);
}

function trigramPart(trigram: GuaEntry): { label: string; keywords: string } {
  return {
    label: `${trigram.name}（${trigram.nature_image ?? "—"}）`,
    keywords: trigram.keywords.slice(0, describedKeywords).join("、"),
  };
}

/**
 * A gua entry's description: its own brief when it has one (trigrams), else a sentence
 * built from its two trigrams, or "（暂无）" when one of them is missing.
 *
 * @example
 *   guaDescription(guaById.get("hx.0003")!); // "上坎（水）下震（雷）；水、沟渎、隐伏在上，雷、龙、玄黄在下。"
 */
export function guaDescription(entry: GuaEntry, guaById: ReadonlyMap<string, GuaEntry> = shippedGuaById): string {
  if (entry.brief) return entry.brief;
  const { upper, lower } = hexagramTrigrams(entry, guaById);
  if (!upper || !lower) return "（暂无）";
  const top = trigramPart(upper);
  const bottom = trigramPart(lower);
  return `上${top.label}下${bottom.label}；${top.keywords}在上，${bottom.keywords}在下。`;
}
