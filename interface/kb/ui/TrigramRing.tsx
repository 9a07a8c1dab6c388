import type { ComponentChildren } from "preact";
import type { LinePattern } from "../linePattern";
import { trigramRingPositions } from "../linePattern";

const centre = 100;
const trigramRadius = 76;
const lineOffsets = [5, 0, -5]; // bottom, middle, top: the first value of a pattern is drawn lowest
const lineThickness = 2.2;
const solidLine = [{ from: -10, length: 20 }];
const brokenLine = [
  { from: -10, length: 8 },
  { from: 2, length: 8 },
];

export interface TrigramRingProps {
  size?: number;
  /** Laid over the middle of the ring, e.g. "数" or a record's number. */
  children?: ComponentChildren;
}

/** Coordinates are rounded so the drawing's markup stays short and stable. */
function round(value: number): number {
  return Math.round(value * 1000) / 1000;
}

function pointAt(radius: number, degrees: number): { x: number; y: number } {
  const radians = (degrees * Math.PI) / 180;
  return { x: round(centre + radius * Math.cos(radians)), y: round(centre + radius * Math.sin(radians)) };
}

/** One upright trigram centred at (x, y): a solid line spans −10…10, a broken one −10…−2 and 2…10. */
function RingTrigram({ pattern, x, y }: { pattern: LinePattern; x: number; y: number }) {
  const bars = pattern.flatMap((bit, index) => {
    const top = round(y + (lineOffsets[index] ?? 0) - lineThickness / 2);
    const spans = bit === 1 ? solidLine : brokenLine;
    return spans.map(({ from, length }) => <rect key={`${index}:${from}`} x={round(x + from)} y={top} width={length} height={lineThickness} />);
  });
  return <g>{bars}</g>;
}

/**
 * The emblem of the eight trigrams in the Later Heaven arrangement (离 at the top), drawn
 * in the theme's colours, with optional content centred over it. It is the same for every number.
 *
 * @example
 *   <TrigramRing size={116}>{twoDigit(record.shu)}</TrigramRing>
 */
export function TrigramRing({ size = 96, children }: TrigramRingProps) {
  const ticks = [0, 90, 180, 270].map((degrees) => {
    const inner = pointAt(88, degrees);
    const outer = pointAt(93, degrees);
    return <line key={degrees} x1={inner.x} y1={inner.y} x2={outer.x} y2={outer.y} />;
  });
  const trigrams = trigramRingPositions.map((position) => {
    const at = pointAt(trigramRadius, position.angle);
    return <RingTrigram key={position.name} pattern={position.pattern} x={at.x} y={at.y} />;
  });
  return (
    <span class="trigram-ring" style={{ position: "relative", display: "inline-block", width: size, height: size }}>
      <svg width={size} height={size} viewBox="0 0 200 200" aria-hidden="true" focusable="false" style={{ display: "block" }}>
        <circle cx={centre} cy={centre} r={93} fill="none" stroke="var(--line-2)" stroke-width={0.8} />
        <circle cx={centre} cy={centre} r={58} fill="none" stroke="var(--line)" stroke-width={0.8} />
        <g class="trigram-ring__trigrams" fill="var(--gold)" opacity={0.8}>
          {trigrams}
        </g>
        <g class="trigram-ring__ticks" stroke="var(--gold)" stroke-width={1} opacity={0.6}>
          {ticks}
        </g>
      </svg>
      {children !== undefined && children !== null && (
        <span class="trigram-ring__centre" style={{ position: "absolute", inset: 0, display: "flex", alignItems: "center", justifyContent: "center" }}>
          {children}
        </span>
      )}
    </span>
  );
}
