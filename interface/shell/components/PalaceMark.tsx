/** Lines of a trigram from the top: true for a solid line, false for a broken one. */
type TrigramLines = readonly [boolean, boolean, boolean];

/** The eight trigrams in the Later Heaven arrangement, south at the top, at their cell centres. */
const LATER_HEAVEN: readonly { name: string; x: number; y: number; lines: TrigramLines }[] = [
  { name: "巽", x: 11, y: 11, lines: [true, true, false] },
  { name: "离", x: 33, y: 11, lines: [true, false, true] },
  { name: "坤", x: 55, y: 11, lines: [false, false, false] },
  { name: "震", x: 11, y: 33, lines: [false, false, true] },
  { name: "兑", x: 55, y: 33, lines: [false, true, true] },
  { name: "艮", x: 11, y: 55, lines: [true, false, false] },
  { name: "坎", x: 33, y: 55, lines: [false, true, false] },
  { name: "乾", x: 55, y: 55, lines: [true, true, true] },
];

function lineSegments(x: number, y: number, solid: boolean): string {
  return solid ? `M${x - 6} ${y}H${x + 6}` : `M${x - 6} ${y}H${x - 1.5}M${x + 1.5} ${y}H${x + 6}`;
}

/**
 * The nine-palace emblem of the page header: a rounded square with its grid, the
 * eight trigrams around an empty centre, stroked in the current text colour.
 *
 * @example
 *   <PalaceMark size={48} />
 */
export function PalaceMark({ size = 64, class: className }: { size?: number; class?: string }) {
  return (
    <svg
      class={className}
      width={size}
      height={size}
      viewBox="0 0 66 66"
      fill="none"
      stroke="currentColor"
      stroke-width="1.15"
      stroke-linecap="square"
      aria-hidden="true"
      focusable="false"
    >
      <rect x="1" y="1" width="64" height="64" rx="7" opacity="0.45" />
      <path d="M23 1V65M43 1V65M1 23H65M1 43H65" opacity="0.22" />
      {LATER_HEAVEN.map((trigram) => (
        <path
          key={trigram.name}
          data-trigram={trigram.name}
          d={trigram.lines.map((solid, index) => lineSegments(trigram.x, trigram.y + (index - 1) * 6, solid)).join("")}
        />
      ))}
      <circle cx="33" cy="33" r="5.5" opacity="0.85" />
      <circle cx="33" cy="33" r="1.6" fill="currentColor" stroke="none" opacity="0.85" />
    </svg>
  );
}
