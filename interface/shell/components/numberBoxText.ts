/** Full-width digits (what a Chinese input method types in full-width mode) are digits too. */
const FULL_WIDTH_ZERO = 0xff10;

/**
 * What the two-digit number box keeps of a typed or pasted text: its digits,
 * full-width ones read as ASCII, at most the first two; everything else dropped.
 *
 * @example
 *   numberBoxText("7");     // "7"
 *   numberBoxText("a1b23"); // "12"
 *   numberBoxText("１２");  // "12"
 *   numberBoxText("七");    // ""
 */
export function numberBoxText(text: string): string {
  let digits = "";
  for (const character of text) {
    const code = character.codePointAt(0) ?? 0;
    if (character >= "0" && character <= "9") digits += character;
    else if (code >= FULL_WIDTH_ZERO && code <= FULL_WIDTH_ZERO + 9) digits += String(code - FULL_WIDTH_ZERO);
    if (digits.length === 2) break;
  }
  return digits;
}
