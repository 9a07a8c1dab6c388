import type { DrawRole, LotteryKindKey } from "./kinds";
import { lotteryKind } from "./kinds";
import type { Prediction } from "./prediction";
import { validatePredictionNumbers } from "./predictionNumbers";
import type { PredictionStore } from "./predictionStore";
import { twoDigits } from "./twoDigits";

/** The entry form of a prediction: the kind, one text per number box, and the error line. */
export interface PredictionForm {
  kind: LotteryKindKey;
  flat: string[];
  special: string[];
  error: string;
}

/** The error of "确定" while a box is empty. */
export const incompleteNumbersMessage = "请把号码填满，每格两位";

/** The error of saving an edit whose prediction was deleted meanwhile. */
export const vanishedPredictionMessage = "这组推算已不存在，可能刚被删除";

/**
 * A form for a new prediction, or the form after choosing another kind: empty
 * boxes in the kind's counts and no error.
 *
 * @example
 *   newPredictionForm("dlt").flat.length; // 5
 */
export function newPredictionForm(kind: LotteryKindKey = "aomen"): PredictionForm {
  const { flatCount, specialCount } = lotteryKind(kind);
  return { kind, flat: Array<string>(flatCount).fill(""), special: Array<string>(specialCount).fill(""), error: "" };
}

/**
 * A form that edits a prediction: its kind, and its numbers in two-digit form.
 *
 * @example
 *   editPredictionForm(prediction).flat; // ["09", "10", "12", "14", "18"]
 */
export function editPredictionForm(prediction: Prediction): PredictionForm {
  return { kind: prediction.type, flat: prediction.flat.map(twoDigits), special: prediction.special.map(twoDigits), error: "" };
}

/**
 * The form after a change of one box, whose text the number box has already cut
 * down to its first two digits; the error is cleared.
 *
 * @example
 *   typeIntoBox(form, "flat", 0, "7").flat[0]; // "7"
 */
export function typeIntoBox(form: PredictionForm, role: DrawRole, index: number, text: string): PredictionForm {
  const boxes = [...form[role]];
  boxes[index] = text;
  return { ...form, [role]: boxes, error: "" };
}

/**
 * The hint under the kind buttons.
 *
 * @example
 *   boxCountHint("dlt"); // "5 个平码 + 2 个特码"
 */
export function boxCountHint(kind: LotteryKindKey): string {
  const { flatCount, specialCount } = lotteryKind(kind);
  return `${flatCount} 个平码 + ${specialCount} 个特码`;
}

/**
 * The accessible label of a box, counted from 1.
 *
 * @example
 *   numberBoxLabel("special", 0); // "特码第 1 位"
 */
export function numberBoxLabel(role: DrawRole, index: number): string {
  return `${role === "flat" ? "平码" : "特码"}第 ${index + 1} 位`;
}

export type ReadNumbersResult = { ok: true; flat: number[]; special: number[] } | { ok: false; error: string };

/**
 * The numbers of a filled form, or the error to show: an empty box first, then
 * the kind's count, range and repeat checks.
 *
 * @example
 *   readFormNumbers({ kind: "fc", flat: ["1", "2", "3", "4", "5", "6"], special: ["17"], error: "" });
 *   // { ok: false, error: "特码必须在 01–16 之间" }
 */
export function readFormNumbers(form: PredictionForm): ReadNumbersResult {
  const boxes = [...form.flat, ...form.special];
  if (boxes.some((box) => box.trim() === "")) return { ok: false, error: incompleteNumbersMessage };
  const flat = form.flat.map((box) => Number.parseInt(box, 10));
  const special = form.special.map((box) => Number.parseInt(box, 10));
  const problem = validatePredictionNumbers(form.kind, flat, special);
  return problem === undefined ? { ok: true, flat, special } : { ok: false, error: problem };
}

export type SubmitResult = { ok: true; prediction: Prediction } | { ok: false; error: string };

/**
 * "确定": creates a new prediction, or updates the edited one under its own kind.
 * An edit whose prediction is gone answers `vanishedPredictionMessage`.
 *
 * @example
 *   submitPredictionForm(form, null, store); // { ok: true, prediction: { id: "pred.…", … } }
 */
export function submitPredictionForm(
  form: PredictionForm,
  editing: Prediction | null,
  store: Pick<PredictionStore, "createPrediction" | "updatePrediction">,
): SubmitResult {
  const numbers = readFormNumbers(editing ? { ...form, kind: editing.type } : form);
  if (!numbers.ok) return numbers;
  if (!editing) return { ok: true, prediction: store.createPrediction(form.kind, numbers.flat, numbers.special) };
  const updated = store.updatePrediction(editing.id, editing.type, numbers.flat, numbers.special);
  return updated ? { ok: true, prediction: updated } : { ok: false, error: vanishedPredictionMessage };
}
