import { scanAliases } from "./aliases";
import type { AliasMatch } from "./aliases";
import type { DrawRole, LotteryKindLabel } from "./kinds";
import { twoDigits } from "./twoDigits";

/** A lottery draw read out of a record's `source`, together with the record's own number. */
export interface DrawMention {
  /** The kind named by the chosen alias. */
  type: LotteryKindLabel;
  /** The draw as displayed: "澳术特码 07" for one number, the sequence without white space otherwise. */
  draw: string;
  /** All numbers of the draw in text order: `front` followed by `back`. */
  numbers: number[];
  front: number[];
  back: number[];
  /** Index in `numbers` of the first occurrence of the record's own number; null when it does not occur. */
  hitIndex: number | null;
  /** The part a single-number mention names; null for a sequence. */
  role: DrawRole | null;
}

/** Only the start of a source text is read; a mention further on is not one. */
export const mentionWindowLength = 120;

/** How far an alias may lie from the keyword of a single-number mention, or from a sequence. */
export const aliasReach = 16;

/** 大乐透 is often written at the head of a longer note, so it reaches further. */
export const longAliasReach = 60;

/** The bound of a single-number mention, the same for every kind. */
const singleNumberMax = 49;

const singleKeyword = /特码|特数|特别号|平码/;
const singleKeywordWithDigits = /(?:特码|特数|特别号|平码)\s*([0-9]{1,2})/;
const sequencePattern = /[0-9]{1,2}(?:[.．]+\s*[0-9]{1,2})+/;
const stops = /[.．]/;
const whiteSpace = /\s/g;

/**
 * The first 120 characters of a text, each character outside the Basic
 * Multilingual Plane replaced by U+FFFD so that string indices count
 * characters. Nothing a mention is made of (digits, stops, white space,
 * keywords, aliases) lies outside that plane, so the replacement never shows.
 */
function mentionWindow(text: string): string {
  const head = text.slice(0, mentionWindowLength);
  if (!/[\uD800-\uDFFF]/.test(head)) return head;
  let window = "";
  let count = 0;
  for (const char of text) {
    if (count === mentionWindowLength) break;
    window += char.length === 1 ? char : "\uFFFD";
    count += 1;
  }
  return window;
}

/** The alias with the smallest distance, the earlier one in the text on a tie. */
function nearestAlias(candidates: readonly { alias: AliasMatch; distance: number }[]): AliasMatch | undefined {
  let best: { alias: AliasMatch; distance: number } | undefined;
  for (const candidate of candidates) {
    if (!best || candidate.distance < best.distance) best = candidate;
  }
  return best?.alias;
}

function hitIndexOf(numbers: readonly number[], ownNumber: number): number | null {
  const index = numbers.indexOf(ownNumber);
  return index < 0 ? null : index;
}

/**
 * The display text of a single-number draw, the form in which a mention shows
 * it and a source text names it.
 *
 * @example
 *   singleDrawText("香术", "special", 7); // "香术特码 07"
 *   singleDrawText("体术", "flat", 12);   // "体术平码 12"
 */
export function singleDrawText(label: LotteryKindLabel, role: DrawRole, number: number): string {
  return `${label}${role === "flat" ? "平码" : "特码"} ${twoDigits(number)}`;
}

function parseSingleNumber(window: string, keyword: RegExpExecArray): DrawMention | undefined {
  // The role comes from the first keyword, the number from the first keyword that carries digits.
  const role: DrawRole = keyword[0] === "平码" ? "flat" : "special";
  const digits = singleKeywordWithDigits.exec(window);
  if (!digits) return undefined;
  const number = Number(digits[1]);
  if (number < 1 || number > singleNumberMax) return undefined;

  const alias = nearestAlias(
    scanAliases(window)
      .map((match) => ({ alias: match, distance: Math.abs(match.start - keyword.index) }))
      .filter((candidate) => candidate.distance <= aliasReach),
  );
  if (!alias) return undefined;

  return {
    type: alias.label,
    draw: singleDrawText(alias.label, role, number),
    numbers: [number],
    front: role === "flat" ? [number] : [],
    back: role === "special" ? [number] : [],
    hitIndex: null,
    role,
  };
}

/** Gap between an alias and the sequence; negative when they overlap. */
function gapToSequence(alias: AliasMatch, start: number, end: number): number {
  return alias.start >= end ? alias.start - end : start - alias.end;
}

function chooseSequenceAlias(window: string, start: number, end: number): AliasMatch | undefined {
  const kept = scanAliases(window)
    .map((alias) => ({ alias, distance: gapToSequence(alias, start, end) }))
    .filter(({ alias, distance }) => distance >= 0 && distance <= (alias.alias === "大乐透" ? longAliasReach : aliasReach));
  return kept.find(({ alias }) => alias.alias === "大乐透")?.alias ?? nearestAlias(kept);
}

function parseSequence(window: string): DrawMention | undefined {
  const sequence = sequencePattern.exec(window);
  if (!sequence) return undefined;
  const start = sequence.index;
  const alias = chooseSequenceAlias(window, start, start + sequence[0].length);
  if (!alias) return undefined;

  const draw = sequence[0].replace(whiteSpace, "");
  const numbers = draw
    .split(stops)
    .filter((piece) => piece !== "")
    .map(Number);
  if (numbers.length < 4) return undefined;
  const backCount = Math.min(alias.label === "体术" ? 2 : 1, numbers.length - 1);

  return {
    type: alias.label,
    draw,
    numbers,
    front: numbers.slice(0, numbers.length - backCount),
    back: numbers.slice(numbers.length - backCount),
    hitIndex: null,
    role: null,
  };
}

/**
 * Reads the lottery draw that a record's `source` mentions: either one number
 * with its part, or a dotted sequence of drawn numbers next to a kind's name.
 * Only the first 120 characters count. Gives undefined when there is none.
 *
 * @example
 *   parseDrawMention("澳门特码 07", 7);
 *   // { type: "澳术", draw: "澳术特码 07", numbers: [7], front: [], back: [7],
 *   //   hitIndex: 0, role: "special" }
 *   parseDrawMention("大乐透 03.11.19.25.31.05.09", 5);
 *   // { type: "体术", draw: "03.11.19.25.31.05.09", numbers: [3, 11, 19, 25, 31, 5, 9],
 *   //   front: [3, 11, 19, 25, 31], back: [5, 9], hitIndex: 5, role: null }
 */
export function parseDrawMention(text: string | null | undefined, ownNumber: number): DrawMention | undefined {
  if (!text) return undefined;
  const parsed = parsedMention(text);
  return parsed && { ...parsed, hitIndex: hitIndexOf(parsed.numbers, ownNumber) };
}

/**
 * Each text's mention, read once: a notebook cites the same few hundred draws
 * again and again, and its lists, counts and number index read every record's
 * mention on each pass. The entries' number lists are frozen, since every
 * mention of one text shares them. Kept for as many texts as a large notebook
 * holds, then started afresh.
 */
const mentionsByText = new Map<string, DrawMention | null>();
const mentionsKept = 20_000;

function parsedMention(text: string): DrawMention | undefined {
  let parsed = mentionsByText.get(text);
  if (parsed === undefined) {
    const window = mentionWindow(text);
    const keyword = singleKeyword.exec(window);
    parsed = (keyword ? parseSingleNumber(window, keyword) : parseSequence(window)) ?? null;
    if (parsed) [parsed.numbers, parsed.front, parsed.back].forEach((list) => Object.freeze(list));
    if (mentionsByText.size >= mentionsKept) mentionsByText.clear();
    mentionsByText.set(text, parsed);
  }
  return parsed ?? undefined;
}

/**
 * The part of the draw in which the record's own number stands: the part a
 * single-number mention names, else the zone of the first hit, else undefined.
 *
 * @example
 *   mentionRole(parseDrawMention("大乐透 03.11.19.25.31.05.09", 5)); // "special"
 *   mentionRole(parseDrawMention("大乐透 03.11.19.25.31.05.09", 6)); // undefined
 *   mentionRole(undefined);                                           // undefined
 */
export function mentionRole(mention: DrawMention | null | undefined): DrawRole | undefined {
  if (!mention) return undefined;
  if (mention.role) return mention.role;
  if (mention.hitIndex === null) return undefined;
  return mention.hitIndex < mention.front.length ? "flat" : "special";
}
