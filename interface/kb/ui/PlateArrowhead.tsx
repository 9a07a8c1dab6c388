/**
 * The arrowhead marker of the plates' strokes: a filled triangle over a 10 × 10 box with its
 * tip at (10, 5), anchored at (8, 5) on the stroke's end, drawn `size` × `size`.
 *
 * @example
 *   <defs><PlateArrowhead id={arrow} size={7} colour="var(--np-line)" /></defs>
 *   <path d="…" marker-end={`url(#${arrow})`} />
 */
export function PlateArrowhead({ id, size, colour }: { id: string; size: number; colour: string }) {
  return (
    <marker id={id} viewBox="0 0 10 10" refX={8} refY={5} markerWidth={size} markerHeight={size} markerUnits="userSpaceOnUse" orient="auto">
      <path d="M0 0L10 5L0 10Z" fill={colour} />
    </marker>
  );
}
