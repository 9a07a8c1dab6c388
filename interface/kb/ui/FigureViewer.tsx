import type { FigureEntry } from "../figures";
import { FigurePicture } from "./FigurePicture";
import { FullScreenView } from "./FullScreenView";
import "./FigureViewer.css";

/**
 * The full-screen viewer of a reference figure: the figure as large as the window allows and
 * its caption near the bottom. Escape, the backdrop and "关闭" close it; the figure does not.
 *
 * @example
 *   {viewer && <FigureViewer figure={viewer} onClose={() => setViewer(null)} />}
 */
export function FigureViewer({ figure, onClose }: { figure: FigureEntry; onClose: () => void }) {
  return (
    <FullScreenView title={figure.title} onClose={onClose} class={`figure-viewer is-${figure.picture}`}>
      <div class="figure-viewer-picture">
        <FigurePicture figure={figure} />
      </div>
      <p class="figure-viewer-caption">{figure.caption}</p>
    </FullScreenView>
  );
}
