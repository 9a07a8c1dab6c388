// The lottery draw that a record's source names, by this page's own reading of the text.

import { twoDigits } from "./search";

export type KindLabel = "澳术" | "香术" | "福术" | "体术";

export interface DrawBlock {
  kind: KindLabel;
  /** Numbers before the "---" separator (all of them when there is no back part). */
  front: number[];
  back: number[];
  /** The line under the numbers. */
  line: string;
}

const windowLength = 120;
const nearby = 16;
const nearbyBigLotto = 60;

// Longer words first, so that each place matches its longest word.
const kindWords: readonly [string, KindLabel][] = [
  ["大乐透", "体术"],
  ["澳术", "澳术"],
  ["香术", "香术"],
  ["福术", "福术"],
  ["体术", "体术"],
  ["澳门", "澳术"],
  ["香港", "香术"],
  ["澳", "澳术"],
  ["福", "福术"],
  ["门", "澳术"],
  ["香", "香术"],
  ["乐", "体术"],
];

interface KindMention {
  word: string;
  kind: KindLabel;
  start: number;
  end: number;
}

function kindMentions(text: string): KindMention[] {
  const mentions: KindMention[] = [];
  for (let at = 0; at < text.length;) {
    const found = kindWords.find(([word]) => text.startsWith(word, at));
    if (!found) {
      at++;
      continue;
    }
    mentions.push({ word: found[0], kind: found[1], start: at, end: at + found[0].length });
    at += found[0].length;
  }
  return mentions;
}

/** The nearest mention by a distance, the earlier one on a tie; none beyond its limit. */
function nearest(mentions: KindMention[], distance: (mention: KindMention) => number | null): KindMention | null {
  let best: KindMention | null = null;
  let bestDistance = Infinity;
  for (const mention of mentions) {
    const d = distance(mention);
    if (d !== null && d < bestDistance) {
      best = mention;
      bestDistance = d;
    }
  }
  return best;
}

const roleWord = /特码|特数|特别号|平码/;
const roleWithNumber = /(特码|特数|特别号|平码)\s*([0-9]{1,2})(?![0-9])/;
const dottedRun = /(?<![0-9])[0-9]{1,2}(?:[.．]+\s*[0-9]{1,2})+(?![0-9])/;

function roleForm(text: string, firstRole: string, shu: number): DrawBlock | null {
  const numbered = roleWithNumber.exec(text);
  if (!numbered) return null;
  const start = numbered.index;
  const mention = nearest(kindMentions(text), (m) => (Math.abs(m.start - start) <= nearby ? Math.abs(m.start - start) : null));
  if (!mention) return null;
  const number = Number(numbered[2]);
  const role = firstRole === "平码" ? "平码" : "特码";
  const line = number === shu ? `本条术号 ${twoDigits(shu)} 的${role}` : `本条术号 ${twoDigits(shu)} 不在中奖号码内`;
  return { kind: mention.kind, front: [number], back: [], line };
}

function sequenceForm(text: string, shu: number): DrawBlock | null {
  const run = dottedRun.exec(text);
  if (!run) return null;
  const runStart = run.index;
  const runEnd = runStart + run[0].length;
  const distanceOf = (m: KindMention): number | null => {
    const limit = m.word === "大乐透" ? nearbyBigLotto : nearby;
    const d = m.end <= runStart ? runStart - m.end : m.start >= runEnd ? m.start - runEnd : null;
    return d !== null && d <= limit ? d : null;
  };
  const candidates = kindMentions(text).filter((m) => distanceOf(m) !== null);
  const mention = candidates.find((m) => m.word === "体术" || m.word === "大乐透") ?? nearest(candidates, distanceOf);
  if (!mention) return null;
  const numbers = run[0].split(/[.．]+/).map((part) => Number(part.trim()));
  if (numbers.length < 4) return null;
  const backCount = Math.min(mention.kind === "体术" ? 2 : 1, numbers.length - 1);
  const place = numbers.indexOf(shu) + 1;
  const line = place > 0 ? `本条术号 ${twoDigits(shu)} 的号码排序第 ${place} 位` : `本条术号 ${twoDigits(shu)} 不在中奖号码内`;
  return {
    kind: mention.kind,
    front: numbers.slice(0, numbers.length - backCount),
    back: numbers.slice(numbers.length - backCount),
    line,
  };
}

/**
 * The draw block of a record, or null when its source names no draw.
 * @example drawBlock("体术 03.07.12.21.33.05.09", 9)
 *   → 体术, front 3 7 12 21 33, back 5 9, "本条术号 09 的号码排序第 7 位"
 * @example drawBlock("澳门特码 07", 8) → 澳术, front 7, "本条术号 08 不在中奖号码内"
 */
export function drawBlock(source: string, shu: number): DrawBlock | null {
  const text = Array.from(source).slice(0, windowLength).join("");
  if (text === "") return null;
  const firstRole = roleWord.exec(text);
  return firstRole ? roleForm(text, firstRole[0], shu) : sequenceForm(text, shu);
}
