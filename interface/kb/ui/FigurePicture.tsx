import { useAsync } from "../../shell/components/useAsync";
import type { FigureEntry } from "../figures";
import { loadFigurePicture } from "./figurePictures";
import "./FigurePicture.css";

/**
 * A figure's drawing placed inline, so that its colour variables take the theme's colours,
 * or its photograph; a box of the figure's proportions while it loads.
 *
 * @example
 *   <FigurePicture figure={figureList[0]} />
 */
export function FigurePicture({ figure }: { figure: FigureEntry }) {
  const picture = useAsync(() => loadFigurePicture(figure.id), [figure.id]);
  if (picture.error) return <span class="figure-picture is-failed">图片未能载入</span>;
  const value = picture.value;
  if (!value) return <span class="figure-picture is-loading" aria-busy="true" />;
  if ("svg" in value) return <span class="figure-picture is-drawing" dangerouslySetInnerHTML={{ __html: value.svg }} />;
  return <img class="figure-picture is-photograph" src={value.src} alt={figure.title} width={1400} height={1867} decoding="async" />;
}
