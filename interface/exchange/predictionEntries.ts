import { isLotteryKindKey } from "../lottery/kinds";
import type { ImportedPrediction, PredictionSlotChoices } from "../lottery/prediction";
import { validatePredictionNumbers } from "../lottery/predictionNumbers";
import { MAX_IMPORT_PREDICTIONS } from "./exchangeFile";
import { parseDateTimeText } from "./importDate";
import { isJsonObject, trimmedText, type IssueLog } from "./issueLog";

const FIELD = "predictions";
const SLOT_KEY = /^(flat|special)-\d+$/;

function isNumberList(value: unknown[]): value is number[] {
  return value.every((element) => typeof element === "number");
}

/** The acceptable slot choices of an object: slot keys to non-blank record ids, trimmed. */
function readChoices(value: { [key: string]: unknown }): PredictionSlotChoices {
  const choices: PredictionSlotChoices = {};
  for (const [slot, recordId] of Object.entries(value)) {
    const id = trimmedText(recordId);
    if (SLOT_KEY.test(slot) && id !== "") choices[slot] = id;
  }
  return choices;
}

/** Entry n of the array as a prediction, or the reason it is skipped. */
function readEntry(entry: unknown, n: number, accepted: ReadonlySet<string>): ImportedPrediction | string {
  if (!isJsonObject(entry)) return `第 ${n} 组推算格式不对，已跳过。`;
  const id = trimmedText(entry.id);
  const { type, flat, special } = entry;
  if (id === "" || accepted.has(id) || !isLotteryKindKey(type)) return `第 ${n} 组推算缺少有效 id 或类型，已跳过。`;
  if (!Array.isArray(flat) || !Array.isArray(special)) return `第 ${n} 组推算缺少号码，已跳过。`;
  if (!isNumberList(flat) || !isNumberList(special)) return `第 ${n} 组推算号码格式不对，已跳过。`;
  const reason = validatePredictionNumbers(type, flat, special);
  if (reason !== undefined) return `第 ${n} 组推算无效：${reason}`;
  const createdAt = typeof entry.created_at === "string" ? parseDateTimeText(entry.created_at) : null;
  if (createdAt === null) return `第 ${n} 组推算缺少有效保存时间，已跳过。`;
  return { id, type, flat: [...flat], special: [...special], created_at: createdAt };
}

/**
 * Reads the `predictions` of an exchange file: the first 2000 entries are examined,
 * each either accepted or skipped with a warning (row 0, field "predictions").
 * An accepted prediction carries `choices` when the entry had an object there.
 *
 * @example
 *   readPredictionEntries([{ id: "pred.1", type: "dlt", flat: [9, 10, 12, 14, 18], special: [11, 12],
 *     created_at: "2026-03-01T00:00:00Z", choices: { "flat-0": "rec.1", other: "x" } }], log);
 *   // [{ id: "pred.1", …, created_at: "2026-03-01T00:00:00.000Z", choices: { "flat-0": "rec.1" } }]
 */
export function readPredictionEntries(value: unknown, log: IssueLog): ImportedPrediction[] {
  if (value === undefined || value === null) return [];
  if (!Array.isArray(value)) {
    log.warn(0, FIELD, "predictions_ignored", "推算数据格式不对（应是数组），已忽略。");
    return [];
  }
  const accepted: ImportedPrediction[] = [];
  const ids = new Set<string>();
  value.slice(0, MAX_IMPORT_PREDICTIONS).forEach((entry: unknown, index) => {
    const n = index + 1;
    const prediction = readEntry(entry, n, ids);
    if (typeof prediction === "string") {
      log.warn(0, FIELD, "prediction_invalid", prediction);
      return;
    }
    const choices = isJsonObject(entry) ? entry.choices : undefined;
    if (isJsonObject(choices)) prediction.choices = readChoices(choices);
    else if (choices !== undefined && choices !== null) {
      log.warn(0, FIELD, "prediction_choices_ignored", `第 ${n} 组推算的来源选择格式不对，已忽略。`);
    }
    ids.add(prediction.id);
    accepted.push(prediction);
  });
  if (value.length > MAX_IMPORT_PREDICTIONS) {
    log.warn(0, FIELD, "predictions_too_many", `推算组太多（${value.length} 组），只读取前 ${MAX_IMPORT_PREDICTIONS} 组。`, value.length);
  }
  return accepted;
}
