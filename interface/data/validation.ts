/** The longest record content, in Unicode code points after trimming. */
export const MAX_CONTENT_LENGTH = 500;

export type ContentProblem = "empty" | "too-long";
export type ShuProblem = "not-integer" | "out-of-range";

/**
 * Length of a text in Unicode code points: a character outside the Basic
 * Multilingual Plane counts once.
 *
 * @example
 *   codePointLength("𠀀a"); // 2
 */
export function codePointLength(text: string): number {
  return Array.from(text).length;
}

/**
 * What is wrong with a record's content, or null when it may be stored.
 *
 * @example
 *   contentProblem("   "); // "empty"
 *   contentProblem("两只鸟"); // null
 */
export function contentProblem(text: string): ContentProblem | null {
  const trimmed = text.trim();
  if (trimmed === "") return "empty";
  if (codePointLength(trimmed) > MAX_CONTENT_LENGTH) return "too-long";
  return null;
}

/**
 * What is wrong with a record number, or null for an integer 0–100.
 * Texts are refused: the number is never parsed here.
 *
 * @example
 *   shuProblem(100); // null
 *   shuProblem("12"); // "not-integer"
 */
export function shuProblem(value: unknown): ShuProblem | null {
  if (typeof value !== "number" || !Number.isInteger(value)) return "not-integer";
  if (value < 0 || value > 100) return "out-of-range";
  return null;
}

const DECIMAL_TEXT = /^[+-]?\d+(\.\d+)?$/;

/**
 * Reads a record number from outside input (an import): a number as it is, or a
 * text of an optional sign, digits and optional decimals; null unless the value
 * is an integer 0–100.
 *
 * @example
 *   parseShu(" +7 "); // 7
 *   parseShu("7.0"); // 7
 *   parseShu("1e1"); // null
 */
export function parseShu(value: unknown): number | null {
  let number: number;
  if (typeof value === "number") number = value;
  else if (typeof value === "string" && DECIMAL_TEXT.test(value.trim())) number = Number(value.trim());
  else return null;
  if (!Number.isFinite(number) || !Number.isInteger(number) || number < 0 || number > 100) return null;
  // A text "-0" reads as negative zero, which would print as "0" but compare oddly.
  return number === 0 ? 0 : number;
}
