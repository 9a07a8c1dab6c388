import type { GuaEntry } from "./knowledgeBase";
import { guaById as shippedGuaById, hexagramTrigrams } from "./lookups";

/** A solid (yang, 1) or broken (yin, 0) line. */
export type LineBit = 0 | 1;

/** Lines from the bottom up: three for a trigram, six for a hexagram (lower trigram first). */
export type LinePattern = readonly LineBit[];

/**
 * The eight trigram characters with their names and lines, bottom line first.
 *
 * @example
 *   trigramLines.find((trigram) => trigram.name === "震")?.pattern; // [1, 0, 0]
 */
export const trigramLines: readonly { readonly character: string; readonly name: string; readonly pattern: LinePattern }[] = [
  { character: "☰", name: "乾", pattern: [1, 1, 1] },
  { character: "☱", name: "兑", pattern: [1, 1, 0] },
  { character: "☲", name: "离", pattern: [1, 0, 1] },
  { character: "☳", name: "震", pattern: [1, 0, 0] },
  { character: "☴", name: "巽", pattern: [0, 1, 1] },
  { character: "☵", name: "坎", pattern: [0, 1, 0] },
  { character: "☶", name: "艮", pattern: [0, 0, 1] },
  { character: "☷", name: "坤", pattern: [0, 0, 0] },
];

const allBroken: LinePattern = [0, 0, 0];
const patternByCharacter = new Map(trigramLines.map((trigram) => [trigram.character, trigram.pattern]));
const patternByName = new Map(trigramLines.map((trigram) => [trigram.name, trigram.pattern]));

function trigramPattern(trigram: GuaEntry | undefined): LinePattern {
  return (trigram && patternByCharacter.get(trigram.symbol)) ?? allBroken;
}

/**
 * The line pattern of a gua entry, bottom line first. A trigram's comes from its character;
 * a hexagram's is its lower trigram's followed by its upper trigram's, where a missing or
 * unknown trigram counts as three broken lines.
 *
 * @example
 *   lineBits(guaById.get("hx.0003")!); // [1, 0, 0, 0, 1, 0]: 震 below, 坎 above
 */
export function lineBits(entry: GuaEntry, guaById: ReadonlyMap<string, GuaEntry> = shippedGuaById): LinePattern {
  if (entry.kind === "bagua") return trigramPattern(entry);
  const { upper, lower } = hexagramTrigrams(entry, guaById);
  return [...trigramPattern(lower), ...trigramPattern(upper)];
}

/** One place of the trigram ring: angle in degrees from the rightward direction, clockwise on screen. */
export interface RingPosition {
  readonly name: string;
  readonly pattern: LinePattern;
  readonly angle: number;
}

function ringPosition(name: string, angle: number): RingPosition {
  return { name, pattern: patternByName.get(name) ?? allBroken, angle };
}

/**
 * The eight trigrams in the Later Heaven arrangement, 离 (south) at the top, clockwise.
 *
 * @example
 *   trigramRingPositions[0]; // { name: "离", pattern: [1, 0, 1], angle: -90 }
 */
export const trigramRingPositions: readonly RingPosition[] = [
  ringPosition("离", -90),
  ringPosition("坤", -45),
  ringPosition("兑", 0),
  ringPosition("乾", 45),
  ringPosition("坎", 90),
  ringPosition("艮", 135),
  ringPosition("震", 180),
  ringPosition("巽", 225),
];
