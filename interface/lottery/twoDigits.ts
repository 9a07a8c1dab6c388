/**
 * The two-digit form in which lottery numbers and record numbers are shown:
 * at least two digits, padded with a leading zero.
 *
 * @example
 *   twoDigits(7);   // "07"
 *   twoDigits(49);  // "49"
 *   twoDigits(100); // "100"
 */
export function twoDigits(value: number): string {
  return String(value).padStart(2, "0");
}
