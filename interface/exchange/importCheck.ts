import { nowIso } from "../data/time";
import type { ImportedPrediction } from "../lottery/prediction";
import { EXCHANGE_FORMAT, EXCHANGE_VERSION, MAX_IMPORT_RECORDS, type ImportReport, type ImportRow, type KnownNames } from "./exchangeFile";
import { IssueLog, isJsonObject } from "./issueLog";
import { readPredictionEntries } from "./predictionEntries";
import { checkRecordEntry } from "./recordEntry";
import { readSourcesTable } from "./sourcesTable";

/** A file refused as a whole: that one error, the warnings gathered so far, the error's message as summary. */
function refusal(log: IssueLog, code: string, message: string, ...value: [unknown?]): ImportReport {
  log.error(0, "", code, message, ...value);
  return { ok: false, total: 0, valid: [], predictions: [], errors: log.errors, warnings: log.warnings, summary: message };
}

/** How deep arrays and objects may nest in an exchange file; a real one nests four levels. */
const MAX_IMPORT_DEPTH = 64;

const NESTING_MESSAGE = `文件的嵌套层级太深（超过 ${MAX_IMPORT_DEPTH} 层），不是一份有效的导入数据。`;

/**
 * Whether arrays and objects nest deeper than `max` levels (the outermost one is
 * level 1). It keeps its own stack and goes no deeper than `max + 1`, so no depth
 * of input can overflow the call stack, as a recursive walk (JSON.stringify) would.
 *
 * @example
 *   nestsDeeperThan([[1]], 2); // false
 *   nestsDeeperThan([[[1]]], 2); // true
 */
function nestsDeeperThan(value: unknown, max: number): boolean {
  const pending: [unknown, number][] = [[value, 1]];
  for (let next = pending.pop(); next !== undefined; next = pending.pop()) {
    const [item, level] = next;
    if (typeof item !== "object" || item === null) continue;
    if (level > max) return true;
    for (const child of Array.isArray(item) ? item : Object.values(item)) pending.push([child, level + 1]);
  }
  return false;
}

/** A JSON value as it reads in a message: a text as it stands, anything else as JSON. */
function asText(value: unknown): string {
  return typeof value === "string" ? value : JSON.stringify(value);
}

/** The file's `version` as a number: numbers and number texts convert, anything else is no number. */
function versionNumber(value: unknown): number {
  if (typeof value === "number") return value;
  if (typeof value === "string" && value.trim() !== "") return Number(value);
  return Number.NaN;
}

function summaryOf(total: number, valid: ImportRow[], predictions: ImportedPrediction[], log: IssueLog): string {
  const predictionsPart = predictions.length > 0 ? `，推算 ${predictions.length} 组` : "";
  if (log.errors.length > 0) {
    return `共 ${total} 条${predictionsPart}：可用 ${valid.length} 条，有问题 ${log.errors.length} 处。`;
  }
  const hints = log.warnings.length > 0 ? `（${log.warnings.length} 处提示）` : "";
  return `共 ${total} 条${predictionsPart}，全部可用${hints}。`;
}

/**
 * Checks a parsed exchange file. Whole-file checks come first (nesting deeper than
 * `MAX_IMPORT_DEPTH` before any other) and the first that fails refuses the file;
 * then the predictions, the sources table and every record entry are read. Never
 * throws on content: every fault becomes an issue.
 *
 * @example
 *   checkImportDocument({ format: "lanxi-kb", version: "1", records: [{ content: "两只鸟", shu: 7 }] }, {}).summary;
 *   // "共 1 条，全部可用。"
 *   checkImportDocument([], {}).errors[0]?.code; // "format_not_object"
 */
export function checkImportDocument(value: unknown, known: KnownNames): ImportReport {
  const log = new IssueLog();
  if (nestsDeeperThan(value, MAX_IMPORT_DEPTH)) return refusal(log, "nesting_too_deep", NESTING_MESSAGE);
  if (!isJsonObject(value)) return refusal(log, "format_not_object", "文件内容不是一份有效的导入数据（应该是一个 JSON 对象）。");
  const { format, version, records } = value;
  if (format !== EXCHANGE_FORMAT) {
    const actual = format === undefined || format === null ? "缺失" : asText(format);
    return refusal(log, "format_mismatch", `这不是本应用的导入文件（format 应为「${EXCHANGE_FORMAT}」，实际是「${actual}」）。`, format);
  }
  const versionValue = versionNumber(version);
  if (!Number.isInteger(versionValue) || versionValue < 1) return refusal(log, "format_version_bad", "文件缺少有效的版本号（version）。", version);
  if (versionValue > EXCHANGE_VERSION) {
    return refusal(
      log,
      "format_version_newer",
      `这份文件来自更新版本的应用（version=${versionValue}），当前应用最高支持 ${EXCHANGE_VERSION}，请先升级应用。`,
      versionValue,
    );
  }
  const predictions = readPredictionEntries(value.predictions, log);
  if (!Array.isArray(records)) return refusal(log, "records_not_array", "文件里缺少记录列表（records 应该是一个数组）。");
  if (records.length === 0 && predictions.length === 0) return refusal(log, "records_empty", "记录列表是空的，没有可导入的内容。");
  if (records.length > MAX_IMPORT_RECORDS) {
    return refusal(log, "records_too_many", `记录太多（${records.length} 条），单次最多导入 ${MAX_IMPORT_RECORDS} 条。请分批导入。`, records.length);
  }

  const context = { sources: readSourcesTable(value.sources, log), known, now: nowIso() };
  const valid: ImportRow[] = [];
  records.forEach((entry: unknown, index) => {
    const row = checkRecordEntry(entry, index + 1, context, log);
    if (row) valid.push(row);
  });
  return {
    ok: log.errors.length === 0,
    total: records.length,
    valid,
    predictions,
    errors: log.errors,
    warnings: log.warnings,
    summary: summaryOf(records.length, valid, predictions, log),
  };
}

/**
 * Checks the text of a chosen file: a text that is not JSON gives one `json_syntax`
 * error; anything else is checked by `checkImportDocument`. A leading byte order
 * mark, which some editors write, is skipped.
 *
 * @example
 *   checkImportText("{", {}).summary; // "文件不是有效的 JSON，无法读取。"
 */
export function checkImportText(text: string, known: KnownNames): ImportReport {
  let value: unknown;
  try {
    value = JSON.parse(text.startsWith("\uFEFF") ? text.slice(1) : text);
  } catch (error) {
    const log = new IssueLog();
    // An engine whose parser recurses runs out of stack on deep nesting before any syntax fault.
    if (error instanceof RangeError) return refusal(log, "nesting_too_deep", NESTING_MESSAGE);
    const reason = error instanceof Error ? error.message : String(error);
    log.error(0, "", "json_syntax", `文件不是有效的 JSON：${reason}`);
    return { ok: false, total: 0, valid: [], predictions: [], errors: log.errors, warnings: [], summary: "文件不是有效的 JSON，无法读取。" };
  }
  return checkImportDocument(value, known);
}
