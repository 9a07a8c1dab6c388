import { useId } from "preact/hooks";
import { useTheme } from "../../shell/components/useTheme";
import { lineBits } from "../linePattern";
import { guaById as shippedGuaById, palaceById as shippedPalaceById } from "../lookups";
import { ninePalaceCells, palaceLabel, plateFontSize, plateTrigramBars, plateTrigramColour, type NinePalaceCell } from "../plateGeometry";
import { PlateFill } from "./PlateFill";
import { PlateArrowhead } from "./PlateArrowhead";
import { useFigureScale } from "./useFigureScale";
import "./NinePalacePlate.css";

const gridLines = [90, 230, 370, 510];
// Two half circles of radius 226 round (300, 300), both drawn against the clock on screen.
const circulation = ["M300 74A226 226 0 0 0 300 526", "M300 526A226 226 0 0 0 300 74"];
// The dark half of the taiji: the right half of the disc, down the left of the lower small circle, up the right of the upper one.
const taijiDark = "M300 232A44 44 0 0 1 300 320A22 22 0 0 1 300 276A22 22 0 0 0 300 232Z";

function PalaceCell({ cell, onSelect }: { cell: NinePalaceCell; onSelect: (palace: number) => void }) {
  const palace = shippedPalaceById.get(cell.palace);
  const trigram = palace?.gua_id ? shippedGuaById.get(palace.gua_id) : undefined;
  const label = palaceLabel(cell.palace, palace?.name ?? "", cell.centre);
  const colour = `var(--${plateTrigramColour(cell.palace)})`;
  return (
    <g
      class="nine-palace-cell"
      role="button"
      tabindex={0}
      aria-label={label.text}
      aria-pressed={cell.selected}
      onClick={() => onSelect(cell.palace)}
      onKeyDown={(event) => {
        if (event.key !== "Enter" && event.key !== " ") return;
        event.preventDefault();
        onSelect(cell.palace);
      }}
    >
      <PlateFill rect={cell.cell} tint={cell.tint} />
      <rect class="nine-palace-focus" x={cell.cell.x + 4} y={cell.cell.y + 4} width={cell.cell.width - 8} height={cell.cell.height - 8} rx={6} fill="none" />
      <g fill={colour}>
        {plateTrigramBars(trigram ? lineBits(trigram) : undefined, cell.centre).map((bar) => (
          <rect key={`${bar.x},${bar.y}`} x={bar.x} y={bar.y} width={bar.width} height={bar.height} rx={1.5} />
        ))}
      </g>
    </g>
  );
}

/** A palace's label on its plate, filled like the cell: drawn over the circulation circle, which it hides there. */
function PalaceLabel({ cell, scale }: { cell: NinePalaceCell; scale: number }) {
  const label = palaceLabel(cell.palace, shippedPalaceById.get(cell.palace)?.name ?? "", cell.centre);
  return (
    <g class="plate-inert" aria-hidden="true">
      <PlateFill rect={label.plate} tint={cell.tint} />
      <text class="plate-serif" x={label.textAt.x} y={label.textAt.y} text-anchor="middle" font-size={plateFontSize(24, scale)} fill="var(--text)">
        {label.text}
      </text>
    </g>
  );
}

/**
 * The nine-palace plate: the Luoshu square with each outer palace's trigram and label, the
 * circulation round it and the taiji in the centre. Each outer cell is a button that selects
 * its palace; the centre does not react.
 *
 * @example
 *   <NinePalacePlate selected={1} onSelect={(palace) => open(palace)} />
 */
export function NinePalacePlate({ selected, onSelect }: { selected: number | null; onSelect: (palace: number) => void }) {
  const theme = useTheme();
  const scale = useFigureScale();
  const arrow = `${useId()}-arrow`;
  const cells = ninePalaceCells({ selected, elementOf: (palace) => shippedPalaceById.get(palace)?.element, tinted: theme !== "shouhui" });
  const ringText = { "text-anchor": "middle", "font-size": plateFontSize(22, scale), "letter-spacing": "0.3em", fill: "var(--text-3)" } as const;
  return (
    <figure class="nine-palace-plate">
      <svg class="nine-palace-drawing" viewBox="0 0 600 610" role="group" aria-label="九宫与太极关系图">
        <defs>
          <PlateArrowhead id={arrow} size={7} colour="var(--np-line)" />
        </defs>
        {cells.map((cell) =>
          cell.palace === 5 ? (
            <PlateFill key={cell.palace} rect={cell.cell} tint={cell.tint} />
          ) : (
            <PalaceCell key={cell.palace} cell={cell} onSelect={onSelect} />
          ),
        )}
        <g class="plate-inert" stroke="var(--np-line)" stroke-width={1.1}>
          {gridLines.map((at) => (
            <g key={at}>
              <line x1={90} y1={at} x2={510} y2={at} />
              <line x1={at} y1={90} x2={at} y2={510} />
            </g>
          ))}
        </g>
        <g class="plate-inert" fill="none" stroke="var(--np-line)" stroke-width={1.2}>
          {circulation.map((d) => (
            <path key={d} d={d} marker-end={`url(#${arrow})`} />
          ))}
        </g>
        {cells
          .filter((cell) => cell.palace !== 5)
          .map((cell) => (
            <PalaceLabel key={cell.palace} cell={cell} scale={scale} />
          ))}
        <g class="plate-inert plate-serif">
          <text x={300} y={40} {...ringText}>
            八方环绕
          </text>
          <text x={300} y={586} {...ringText}>
            八方环绕
          </text>
        </g>
        {cells
          .filter((cell) => cell.selected)
          .map(({ palace, cell }) => (
            <rect
              key={palace}
              class="plate-inert nine-palace-outline"
              x={cell.x}
              y={cell.y}
              width={cell.width}
              height={cell.height}
              fill="none"
              stroke="var(--np-red)"
              stroke-width={1.6}
            />
          ))}
        <g class="plate-inert">
          <circle cx={300} cy={276} r={44} fill="var(--surface-2)" />
          <path class="taiji-dark" d={taijiDark} fill="var(--text)" />
          <circle class="taiji-eye" cx={300} cy={254} r={4.84} fill="var(--text)" />
          <circle class="taiji-eye" cx={300} cy={298} r={4.84} fill="var(--surface-2)" />
          <circle cx={300} cy={276} r={44} fill="none" stroke="var(--gold)" stroke-width={1.6} />
          <text class="plate-serif" x={300} y={346} text-anchor="middle" font-size={plateFontSize(22, scale)} letter-spacing="0.12em" fill="var(--text)">
            中宫·太极
          </text>
          <text x={300} y={366} text-anchor="middle" font-size={plateFontSize(15, scale)} letter-spacing="0.22em" fill="var(--text-3)">
            本体·核心
          </text>
        </g>
      </svg>
      <figcaption class="plate-caption">太极居中，八方流转；中宫为体，九格为用</figcaption>
    </figure>
  );
}
