import type { FigureId } from "../figures";
import hetuLuoshuPhoto from "../../assets/hetu-luoshu.jpg";

/** A figure's picture: a vector drawing's text, placed inline, or a photograph's address. */
export type FigurePicture = { readonly svg: string } | { readonly src: string };

/**
 * How each figure's picture is fetched when it is first shown: the drawings come as
 * modules of their own and the photograph as a file, so neither costs anything at start-up.
 *
 * @example
 *   const picture = await loadFigurePicture("fig.suanshu"); // { svg: "<svg …" }
 */
const loaders: Readonly<Record<FigureId, () => Promise<FigurePicture>>> = {
  "fig.xiangwei": () => import("../../assets/xiangwei.svg?raw").then((module) => ({ svg: module.default })),
  "fig.suanshu": () => import("../../assets/suanshu.svg?raw").then((module) => ({ svg: module.default })),
  "fig.hetu-luoshu": () => Promise.resolve({ src: hetuLuoshuPhoto }),
};

const loaded = new Map<FigureId, Promise<FigurePicture>>();

/**
 * A figure's picture, loaded once per page lifetime.
 *
 * @example
 *   loadFigurePicture("fig.hetu-luoshu"); // Promise<{ src: "./assets/hetu-luoshu-….jpg" }>
 */
export function loadFigurePicture(id: FigureId): Promise<FigurePicture> {
  let picture = loaded.get(id);
  if (!picture) {
    picture = loaders[id]();
    // A failed load is tried again the next time the figure is shown.
    picture.catch(() => loaded.delete(id));
    loaded.set(id, picture);
  }
  return picture;
}
