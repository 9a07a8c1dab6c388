import { useState } from "preact/hooks";
import { KeptParts } from "../../shell/components/KeptParts";
import { hetuLuoshuCaption } from "../hetuLuoshuPlate";
import { FullScreenView } from "./FullScreenView";
import { HetuLuoshuDrawing } from "./HetuLuoshuDrawing";
import "./HetuLuoshuPlate.css";

/**
 * The Hetu–Luoshu plate, redrawn from the manuscript, with its caption block and a
 * full-screen view of the same drawing.
 *
 * @example
 *   <HetuLuoshuPlate />
 */
export function HetuLuoshuPlate() {
  const [full, setFull] = useState(false);
  return (
    <div class="hetu-luoshu-plate">
      <figure class="hetu-luoshu-figure">
        <HetuLuoshuDrawing class="hetu-luoshu-drawing" />
      </figure>
      <dl class="hetu-luoshu-caption">
        {hetuLuoshuCaption.map((entry, index) => (
          <div key={index}>
            <dt>{entry.label}</dt>
            {/* A line of names keeps each name whole; a sentence breaks as sentences do. */}
            <dd>{entry.text.includes(" · ") ? <KeptParts text={entry.text} /> : entry.text}</dd>
          </div>
        ))}
      </dl>
      <button type="button" class="button hetu-luoshu-open" onClick={() => setFull(true)}>
        全屏看图
      </button>
      {full && (
        <FullScreenView title="河图洛书" onClose={() => setFull(false)} class="hetu-luoshu-full">
          {/* A tab stop, so that the arrow keys scroll a drawing larger than the window. */}
          <div class="hetu-luoshu-full-scroll" data-scrolls-sideways tabIndex={0} role="group" aria-label="河图洛书">
            <HetuLuoshuDrawing class="hetu-luoshu-full-drawing" />
          </div>
        </FullScreenView>
      )}
    </div>
  );
}
