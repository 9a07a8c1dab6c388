import type { ImportIssue } from "./exchangeFile";

/**
 * The errors and warnings of one import check, each list in the order found.
 * A `value` is kept only when one is given, so that issues without one carry no such member.
 *
 * @example
 *   const log = new IssueLog();
 *   log.warn(0, "sources", "sources_ignored", "原文表格式不对，已忽略。");
 *   log.warnings.length; // 1
 */
export class IssueLog {
  readonly errors: ImportIssue[] = [];
  readonly warnings: ImportIssue[] = [];

  error(row: number, field: string, code: string, message: string, ...value: [unknown?]): void {
    this.errors.push(issue(row, field, "error", code, message, value));
  }

  warn(row: number, field: string, code: string, message: string, ...value: [unknown?]): void {
    this.warnings.push(issue(row, field, "warn", code, message, value));
  }
}

function issue(row: number, field: string, level: ImportIssue["level"], code: string, message: string, value: [unknown?]): ImportIssue {
  const made: ImportIssue = { row, field, level, code, message };
  if (value.length > 0) made.value = value[0];
  return made;
}

/**
 * Whether a JSON value is an object (not null, not an array).
 *
 * @example
 *   isJsonObject([]); // false
 */
export function isJsonObject(value: unknown): value is { [key: string]: unknown } {
  return typeof value === "object" && value !== null && !Array.isArray(value);
}

/**
 * The trimmed text of a string, or the empty text for anything else.
 *
 * @example
 *   trimmedText(" 天 "); // "天"
 *   trimmedText(3); // ""
 */
export function trimmedText(value: unknown): string {
  return typeof value === "string" ? value.trim() : "";
}
