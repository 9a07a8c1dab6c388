import { useEffect, useState } from "preact/hooks";
import { DEFAULT_SETTINGS, SIZES } from "../../shell/appearance/settings";

function appliedFigureScale(): number {
  const size = document.documentElement.dataset.size;
  return (SIZES.find((entry) => entry.id === size) ?? SIZES.find((entry) => entry.id === DEFAULT_SETTINGS.size))?.figureScale ?? 1;
}

/**
 * The text-size factor of the plates and figures (1 to 1.18), following every change of
 * the root's `data-size`, so that SVG texts grow with the chosen text size.
 *
 * @example
 *   const scale = useFigureScale();
 *   <text font-size={plateFontSize(22, scale)}>八方环绕</text>
 */
export function useFigureScale(): number {
  const [scale, setScale] = useState(appliedFigureScale);
  useEffect(() => {
    const follow = new MutationObserver(() => setScale(appliedFigureScale()));
    follow.observe(document.documentElement, { attributes: true, attributeFilter: ["data-size"] });
    return () => follow.disconnect();
  }, []);
  return scale;
}
