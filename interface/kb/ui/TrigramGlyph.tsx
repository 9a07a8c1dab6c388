import type { LinePattern } from "../linePattern";

/** The space between the two halves of a broken line. */
const brokenGap = 3;

export interface TrigramGlyphProps {
  /** Lines from the bottom up, e.g. `lineBits(entry)`. */
  pattern: LinePattern;
  width?: number;
  /** Thickness of each line. */
  bar?: number;
  /** Space between two lines. */
  gap?: number;
  /** Any CSS colour; theme colours as `var(--gold)`. */
  color?: string;
}

/**
 * The lines of a trigram or hexagram as a small inline drawing, centred on the text line.
 * Decorative: the entry's name always stands next to it.
 *
 * @example
 *   <TrigramGlyph pattern={lineBits(entry)} width={22} color="var(--gold)" />
 */
export function TrigramGlyph({ pattern, width = 18, bar = 3, gap = 3, color = "var(--text-2)" }: TrigramGlyphProps) {
  const height = Math.max(0, pattern.length * (bar + gap) - gap);
  const half = (width - brokenGap) / 2;
  const bars = pattern.flatMap((bit, index) => {
    // The first line sits at the bottom.
    const y = height - bar - index * (bar + gap);
    if (bit === 1) return [<rect key={`${index}`} x={0} y={y} width={width} height={bar} />];
    return [<rect key={`${index}a`} x={0} y={y} width={half} height={bar} />, <rect key={`${index}b`} x={half + brokenGap} y={y} width={half} height={bar} />];
  });
  return (
    <svg
      class="trigram-glyph"
      width={width}
      height={height}
      viewBox={`0 0 ${width} ${height}`}
      fill={color}
      aria-hidden="true"
      focusable="false"
      style={{ display: "inline-block", verticalAlign: "middle" }}
    >
      {bars}
    </svg>
  );
}
