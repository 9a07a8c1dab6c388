/**
 * How a scroll that the interface starts moves: smoothly, unless the reader asked
 * for less motion (`prefers-reduced-motion: reduce`), then at once. CSS turns off
 * its own transitions for that reader; scrolls started from script ask here.
 *
 * @example
 *   window.scrollTo({ top: 0, behavior: scrollBehavior() });
 *   row.scrollIntoView({ behavior: scrollBehavior(), block: "nearest" });
 */
export function scrollBehavior(): ScrollBehavior {
  return globalThis.matchMedia?.("(prefers-reduced-motion: reduce)").matches ? "auto" : "smooth";
}
