import { useId } from "preact/hooks";
import { hetuLuoshuArrows, hetuLuoshuGrid, hetuLuoshuNotes, hetuLuoshuNumbers } from "../hetuLuoshuPlate";
import { plateFontSize } from "../plateGeometry";
import { PlateArrowhead } from "./PlateArrowhead";
import { useFigureScale } from "./useFigureScale";

/**
 * The drawing of the Hetu–Luoshu plate (420 × 440): title, subtitle, the Luoshu grid with
 * its numbers, the four red arrows and the manuscript's notes. Its titles and numbers grow
 * with the full text-size factor; the notes keep their size.
 *
 * @example
 *   <HetuLuoshuDrawing class="hetu-luoshu-drawing" />
 */
export function HetuLuoshuDrawing(props: { class: string }) {
  const scale = useFigureScale();
  const arrow = `${useId()}-arrow`;
  const full = (base: number) => plateFontSize(base, scale, Infinity);
  return (
    <svg class={props.class} viewBox="0 0 420 440" role="img" aria-label="河图洛书（手稿重绘）">
      <defs>
        <PlateArrowhead id={arrow} size={6} colour="var(--np-red)" />
      </defs>
      <g class="plate-serif" text-anchor="middle">
        <text x={210} y={30} font-size={full(30)} letter-spacing="0.3em" fill="var(--text)">
          河 图 · 洛 书
        </text>
        <text x={210} y={64} font-size={full(14)} fill="var(--text-2)">
          {"九宫八卦 · 观察境律\u3000｜\u3000内术数位 · 天地推演"}
        </text>
      </g>
      <g stroke="var(--np-line)" stroke-width={1.1}>
        {hetuLuoshuGrid().map((line) => (
          <line key={`${line.x1},${line.y1},${line.x2},${line.y2}`} {...line} />
        ))}
      </g>
      <g class="plate-serif" text-anchor="middle" dominant-baseline="central" font-size={full(34)} fill="var(--text)">
        {hetuLuoshuNumbers().map((entry) => (
          <text key={entry.number} x={entry.x} y={entry.y}>
            {entry.number}
          </text>
        ))}
      </g>
      <g stroke="var(--np-red)" stroke-width={1.7}>
        {hetuLuoshuArrows.map((line) => (
          <line key={`${line.x1},${line.y1}`} {...line} marker-end={`url(#${arrow})`} />
        ))}
      </g>
      <g>
        {hetuLuoshuNotes.map((note) => (
          <text
            key={`${note.text}@${note.x},${note.y}`}
            class={note.red ? "hetu-luoshu-mark" : "hetu-luoshu-note"}
            x={note.x}
            y={note.y}
            text-anchor={note.anchor}
            font-size={note.red ? 12 : 11}
            letter-spacing={note.red ? "0.1em" : undefined}
            fill={note.red ? "var(--np-red)" : "var(--text-2)"}
          >
            {note.text}
          </text>
        ))}
      </g>
    </svg>
  );
}
