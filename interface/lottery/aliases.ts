import type { LotteryKindLabel } from "./kinds";

/** One word of a source text that names a lottery kind. */
export interface AliasMatch {
  alias: string;
  label: LotteryKindLabel;
  /** Position of the alias's first character. */
  start: number;
  /** Position just after the alias. */
  end: number;
}

/**
 * The words that name a kind in a source text, in the order in which they are
 * tried at each position: longer names before the single characters they
 * contain, so that 澳门 is one alias and the 乐 inside 大乐透 is never its own.
 */
export const mentionAliases: readonly (readonly [alias: string, label: LotteryKindLabel])[] = [
  ["澳术", "澳术"],
  ["香术", "香术"],
  ["福术", "福术"],
  ["体术", "体术"],
  ["大乐透", "体术"],
  ["澳门", "澳术"],
  ["香港", "香术"],
  ["澳", "澳术"],
  ["福", "福术"],
  ["门", "澳术"],
  ["香", "香术"],
  ["乐", "体术"],
];

const labelByAlias = new Map<string, LotteryKindLabel>(mentionAliases);

// A regular expression tries its alternatives in the order written and, with the
// global flag, resumes after the end of each match: exactly the scan we need.
const aliasPattern = new RegExp(mentionAliases.map(([alias]) => alias).join("|"), "g");

/**
 * Finds the aliases in a text from left to right; each match is consumed whole
 * and the scan resumes after it. Positions are indices into `text`.
 *
 * @example
 *   scanAliases("澳门福彩");
 *   // [{ alias: "澳门", label: "澳术", start: 0, end: 2 },
 *   //  { alias: "福", label: "福术", start: 2, end: 3 }]
 */
export function scanAliases(text: string): AliasMatch[] {
  const matches: AliasMatch[] = [];
  for (const match of text.matchAll(aliasPattern)) {
    const alias = match[0];
    const label = labelByAlias.get(alias);
    if (label) matches.push({ alias, label, start: match.index, end: match.index + alias.length });
  }
  return matches;
}
