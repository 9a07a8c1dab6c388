/**
 * The option a key moves to in a group of radio choices, or undefined when the
 * key is not one of the group's: the arrows step and wrap around, Home and End
 * go to the ends.
 *
 * @example
 *   radioIndexAfterKey("ArrowRight", 3, 4); // 0
 *   radioIndexAfterKey("ArrowUp", 0, 4);    // 3
 *   radioIndexAfterKey("End", 1, 4);        // 3
 *   radioIndexAfterKey("a", 1, 4);          // undefined
 */
export function radioIndexAfterKey(key: string, index: number, count: number): number | undefined {
  if (count === 0) return undefined;
  switch (key) {
    case "ArrowRight":
    case "ArrowDown":
      return (index + 1) % count;
    case "ArrowLeft":
    case "ArrowUp":
      return (index - 1 + count) % count;
    case "Home":
      return 0;
    case "End":
      return count - 1;
    default:
      return undefined;
  }
}
