import type { LotteryKindKey } from "./kinds";
import { lotteryKind } from "./kinds";
import { twoDigits } from "./twoDigits";

function allInRange(numbers: readonly number[], max: number): boolean {
  return numbers.every((number) => Number.isInteger(number) && number >= 1 && number <= max);
}

function hasRepeats(numbers: readonly number[]): boolean {
  return new Set(numbers).size !== numbers.length;
}

/**
 * Checks a predicted number set against its kind. Gives undefined when it is
 * valid, otherwise the message of the first failed check. The same number may
 * stand in both parts.
 *
 * @example
 *   validatePredictionNumbers("fc", [1, 2, 3, 4, 5, 7], [7]); // undefined
 *   validatePredictionNumbers("dlt", [1, 2, 3, 4, 5], [1]);   // "需要 5 个平码和 2 个特码"
 *   validatePredictionNumbers("fc", [1, 2, 3, 4, 5, 34], [7]); // "平码必须在 01–33 之间"
 */
export function validatePredictionNumbers(key: LotteryKindKey, flat: readonly number[], special: readonly number[]): string | undefined {
  const kind = lotteryKind(key);
  if (flat.length !== kind.flatCount || special.length !== kind.specialCount) {
    return `需要 ${kind.flatCount} 个平码和 ${kind.specialCount} 个特码`;
  }
  if (!allInRange(flat, kind.flatMax)) return `平码必须在 01–${twoDigits(kind.flatMax)} 之间`;
  if (!allInRange(special, kind.specialMax)) return `特码必须在 01–${twoDigits(kind.specialMax)} 之间`;
  if (hasRepeats(flat)) return "平码不能重复";
  if (hasRepeats(special)) return "特码不能重复";
  return undefined;
}

/**
 * The one-line text of a predicted set: flat numbers, " --- ", special numbers.
 *
 * @example
 *   predictionSummary({ flat: [9, 10, 12, 14, 18], special: [11, 12] });
 *   // "09 10 12 14 18 --- 11 12"
 */
export function predictionSummary(prediction: { flat: readonly number[]; special: readonly number[] }): string {
  const part = (numbers: readonly number[]) => numbers.map(twoDigits).join(" ");
  return `${part(prediction.flat)} --- ${part(prediction.special)}`;
}
