import { codePointLength } from "../data/validation";
import { MAX_SOURCE_LENGTH } from "./exchangeFile";
import { isJsonObject, trimmedText, type IssueLog } from "./issueLog";

const FIELD = "sources";

/** The (id, text) pairs of the table with their 1-based positions; entries that are no pair are warned about here. */
function tablePairs(value: unknown, log: IssueLog): [number, unknown, unknown][] {
  if (Array.isArray(value)) {
    const pairs: [number, unknown, unknown][] = [];
    value.forEach((entry: unknown, index) => {
      if (isJsonObject(entry)) pairs.push([index + 1, entry.id, entry.text]);
      else log.warn(0, FIELD, "source_entry_invalid", `第 ${index + 1} 条原文格式不对，已忽略。`);
    });
    return pairs;
  }
  if (isJsonObject(value)) return Object.entries(value).map(([id, text], index) => [index + 1, id, text]);
  if (value !== undefined && value !== null) log.warn(0, FIELD, "sources_ignored", "原文表格式不对，已忽略。");
  return [];
}

/**
 * Reads the `sources` of an exchange file, an array of {id, text} or an object from
 * id to text, into a map from trimmed id to trimmed text. Unusable entries are left
 * out with a warning (row 0, field "sources"); a later entry replaces an earlier one
 * with the same id.
 *
 * @example
 *   readSourcesTable([{ id: "src.001", text: " 香术特码 07 " }], log).get("src.001"); // "香术特码 07"
 *   readSourcesTable({ "src.001": "香术特码 07" }, log).size; // 1
 */
export function readSourcesTable(value: unknown, log: IssueLog): Map<string, string> {
  const table = new Map<string, string>();
  for (const [n, rawId, rawText] of tablePairs(value, log)) {
    const id = trimmedText(rawId);
    const text = trimmedText(rawText);
    if (id === "" || text === "") {
      log.warn(0, FIELD, "source_entry_invalid", `第 ${n} 条原文缺少 id 或 text，已忽略。`);
      continue;
    }
    const length = codePointLength(text);
    if (length > MAX_SOURCE_LENGTH) {
      log.warn(0, FIELD, "source_too_long", `原文 ${id} 太长（超过 ${MAX_SOURCE_LENGTH} 字），引用它的记录会缺少原文。`, length);
      continue;
    }
    table.set(id, text);
  }
  return table;
}
