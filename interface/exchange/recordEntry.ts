import { codePointLength, contentProblem, parseShu } from "../data/validation";
import { MAX_SOURCE_LENGTH, type ImportRow, type KnownNames } from "./exchangeFile";
import { parseDateTimeText, parseImportDate, type ImportDate } from "./importDate";
import { isJsonObject, type IssueLog } from "./issueLog";

/** What every row of one file is checked against. */
export interface RowContext {
  sources: ReadonlyMap<string, string>;
  known: KnownNames;
  /** The time of the check, given to rows marked `deleted` without a usable `deleted_at`. */
  now: string;
}

const absent = (value: unknown) => value === undefined || value === null;
const absentOrEmpty = (value: unknown) => absent(value) || value === "";

/** The trimmed, non-empty names of a list of strings; null when it is not one. */
function nameList(value: unknown): string[] | null {
  if (!Array.isArray(value) || !value.every((name) => typeof name === "string")) return null;
  return value.map((name: string) => name.trim()).filter((name) => name !== "");
}

function checkContent(content: unknown, n: number, log: IssueLog): string {
  if (typeof content !== "string") {
    log.error(n, "content", "content_missing", "缺少内容（content）。");
    return "";
  }
  const trimmed = content.trim();
  const problem = contentProblem(trimmed);
  if (problem === "empty") log.error(n, "content", "content_empty", "内容是空的。");
  if (problem === "too-long") log.error(n, "content", "content_too_long", "内容太长（超过 500 字）。", codePointLength(trimmed));
  return trimmed;
}

/** The row's source text: a non-blank inline `source`, else the table's text for `source_id`, else null. */
function checkSource(entry: { [key: string]: unknown }, n: number, sources: ReadonlyMap<string, string>, log: IssueLog): string | null {
  const { source, source_id: sourceId } = entry;
  if (typeof source === "string" && source.trim() !== "") {
    const trimmed = source.trim();
    const length = codePointLength(trimmed);
    if (length <= MAX_SOURCE_LENGTH) return trimmed;
    log.error(n, "source", "source_too_long", `原文太长（超过 ${MAX_SOURCE_LENGTH} 字）。`, length);
    // The inline text was given, only too long: the row has failed and the table is not consulted.
    return null;
  }
  if (!absent(source) && typeof source !== "string") log.warn(n, "source", "source_ignored", "原文不是文字，已忽略。", source);
  if (absentOrEmpty(sourceId)) return null;
  if (typeof sourceId !== "string") {
    log.warn(n, "source_id", "source_id_ignored", "原文引用不是文字，已忽略。", sourceId);
    return null;
  }
  const id = sourceId.trim();
  if (id === "") return null;
  const text = sources.get(id);
  if (text !== undefined) return text;
  log.warn(n, "source_id", "source_unknown", `找不到原文 ${id}，该条只导入正文。`, id);
  return null;
}

function checkShu(shu: unknown, n: number, log: IssueLog): number {
  if (absentOrEmpty(shu)) {
    log.error(n, "shu", "shu_missing", "缺少术（数）。");
    return 0;
  }
  const number = parseShu(shu);
  if (number !== null) return number;
  log.error(n, "shu", "shu_invalid", "术（数）必须是 0–100 之间的整数。", shu);
  return 0;
}

/** The row's time from `date`, or from `occurred_at` when `date` is absent or null; an empty text is no time. */
function checkDate(entry: { [key: string]: unknown }, n: number, log: IssueLog): ImportDate | null {
  const value = absent(entry.date) ? entry.occurred_at : entry.date;
  if (absentOrEmpty(value)) return null;
  const parsed = typeof value === "string" ? parseImportDate(value) : undefined;
  if (parsed) return parsed;
  log.error(n, "date", "date_invalid", "日期格式不对，应写成 2026-10-24 或 2026-10-24 08:30。", value);
  return null;
}

function checkId(id: unknown, n: number, log: IssueLog): string | null {
  if (typeof id === "string" && id.trim() !== "") return id.trim();
  if (!absentOrEmpty(id)) log.warn(n, "id", "id_ignored", "id 应为文字，已忽略（该条会当作新记录）。", id);
  return null;
}

function checkDeletion(entry: { [key: string]: unknown }, n: number, now: string, log: IssueLog): string | null {
  const deletedAt = entry.deleted_at;
  if (typeof deletedAt === "string" && deletedAt.trim() !== "") {
    const parsed = parseDateTimeText(deletedAt);
    if (parsed !== null) return parsed;
    log.warn(n, "deleted_at", "deleted_at_invalid", '删除时间格式不对，已按"未删除"处理。', deletedAt);
    return null;
  }
  return entry.deleted === true ? now : null;
}

function checkDerivation(derivation: unknown, n: number, log: IssueLog): string | null {
  if (typeof derivation === "string") return derivation.trim() === "" ? null : derivation.trim();
  if (!absent(derivation)) log.warn(n, "derivation", "derivation_ignored", "推算过程不是文字，已忽略。", derivation);
  return null;
}

function checkTags(tags: unknown, n: number, log: IssueLog): string[] {
  if (absent(tags)) return [];
  const names = nameList(tags);
  if (names) return names;
  log.warn(n, "tags", "tags_ignored", "标签格式不对（应是文字数组），已忽略。", tags);
  return [];
}

/** The known names of a list, warning once about the unknown ones (each named once). */
function knownNames(names: string[], known: ReadonlySet<string> | undefined, warn: (unknown: string[]) => void): string[] {
  if (!known) return names;
  const unknown = [...new Set(names.filter((name) => !known.has(name)))];
  if (unknown.length === 0) return names;
  warn(unknown);
  return names.filter((name) => known.has(name));
}

/**
 * Checks record entry n (1-based) of an exchange file. Every check runs, so one row
 * can give several errors; the answer is the usable row, or null when the row has
 * an error. The knowledge-base checks run only for rows without error.
 *
 * @example
 *   checkRecordEntry({ content: " 两只鸟 ", shu: "18", date: "2026-10-24" }, 1, context, log);
 *   // { id: null, content: "两只鸟", shu: 18, occurred_at: "2026-10-24T12:00:00.000Z", occurred_precision: "day", … }
 *   checkRecordEntry({ content: "  ", shu: "" }, 2, context, log); // null, with content_empty and shu_missing logged
 */
export function checkRecordEntry(entry: unknown, n: number, context: RowContext, log: IssueLog): ImportRow | null {
  if (!isJsonObject(entry)) {
    log.error(n, "", "row_not_object", "这一条不是有效的数据（应该是一个对象）。");
    return null;
  }
  const errorsBefore = log.errors.length;
  const content = checkContent(entry.content, n, log);
  const source = checkSource(entry, n, context.sources, log);
  const shu = checkShu(entry.shu, n, log);
  const date = checkDate(entry, n, log);
  const id = checkId(entry.id, n, log);
  const deletedAt = checkDeletion(entry, n, context.now, log);
  const derivation = checkDerivation(entry.derivation, n, log);
  const tags = checkTags(entry.tags, n, log);
  if (log.errors.length > errorsBefore) return null;

  const { knownSymbols, knownGuas } = context.known;
  const symbols = knownNames(nameList(entry.symbols) ?? [], knownSymbols, (unknown) =>
    log.warn(n, "symbols", "symbols_unknown", `象库里没有这些象，已跳过：${unknown.join("、")}`, unknown),
  );
  const guas = knownNames(nameList(entry.guas) ?? [], knownGuas, (unknown) =>
    log.warn(n, "guas", "guas_unknown", `卦里没有这些名字，已跳过：${unknown.join("、")}`, unknown),
  );
  return {
    id,
    content,
    source,
    shu,
    occurred_at: date?.at ?? null,
    occurred_precision: date?.precision ?? "day",
    derivation,
    tags,
    symbols,
    guas,
    deleted_at: deletedAt,
  };
}
