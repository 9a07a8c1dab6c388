// `\s` is the ECMAScript white space and line terminator set: it takes in the
// ideographic space U+3000 and the no-break space, as `trim` does.
const whiteSpaceRun = /\s+/;
const asciiDigits = /^[0-9]+$/;

/**
 * The keywords of a query: the trimmed query split at every run of white space.
 *
 * @example
 *   searchKeywords(" 05\u3000鸟  飞走 "); // ["05", "鸟", "飞走"]
 *   searchKeywords("   ");               // []
 */
export function searchKeywords(query: string): string[] {
  const trimmed = query.trim();
  return trimmed === "" ? [] : trimmed.split(whiteSpaceRun);
}

/**
 * Whether a keyword is a number: one or more ASCII digits and nothing else.
 *
 * @example
 *   isNumberKeyword("05");  // true
 *   isNumberKeyword("５");  // false (a full-width digit)
 *   isNumberKeyword("5号"); // false
 */
export function isNumberKeyword(keyword: string): boolean {
  return asciiDigits.test(keyword);
}
