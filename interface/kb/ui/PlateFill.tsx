import type { NinePalaceCell, PlateRect } from "../plateGeometry";

/**
 * A rectangle of the nine-palace plate in plain paper, with its element colour laid over
 * it at the cell's share (the same as mixing that share of the colour into the paper).
 *
 * @example
 *   <PlateFill rect={cell.cell} tint={cell.tint} />
 */
export function PlateFill({ rect, tint }: { rect: PlateRect; tint: NinePalaceCell["tint"] }) {
  return (
    <>
      <rect x={rect.x} y={rect.y} width={rect.width} height={rect.height} fill="var(--np-paper)" />
      {tint && <rect class="plate-tint" x={rect.x} y={rect.y} width={rect.width} height={rect.height} fill={tint.colour} fill-opacity={tint.share} />}
    </>
  );
}
