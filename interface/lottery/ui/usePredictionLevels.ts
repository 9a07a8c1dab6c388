import { useEffect, useState } from "preact/hooks";
import { browserLevelHistory, createPageLevels, levelsInState } from "../../shell/navigation/pageLevels";

/** A level of the 推算 page above its list: a prediction's detail, or the entry form (new when `id` is null). */
export type PredictionLevel = { name: "detail"; id: string } | { name: "form"; id: string | null };

const marker = "lanxiPredictionLevels";

function readLevel(value: unknown): PredictionLevel | undefined {
  if (typeof value !== "object" || value === null) return undefined;
  const { name, id } = value as { name?: unknown; id?: unknown };
  if (name === "detail" && typeof id === "string") return { name, id };
  if (name === "form" && (typeof id === "string" || id === null)) return { name, id };
  return undefined;
}

/**
 * How many levels of the 推算 page the current history entry holds open: the
 * desktop workspace steps back over them when it leaves the section.
 *
 * @example
 *   const open = openPredictionLevels(); // 2 with a prediction's detail and its form open
 */
export function openPredictionLevels(): number {
  return levelsInState(browserLevelHistory().state(), marker, readLevel).length;
}

/**
 * The open levels of the 推算 page, one history entry each: the back action
 * closes the topmost, and `close` removes exactly the entries it closes.
 *
 * @example
 *   const { levels, open, close } = usePredictionLevels();
 *   open({ name: "detail", id: prediction.id });
 */
export function usePredictionLevels() {
  // The entry the page is shown at may already carry levels (back from a record page, or forward).
  const [levels, setLevels] = useState<readonly PredictionLevel[]>(() => levelsInState(browserLevelHistory().state(), marker, readLevel));
  // Made with the first render, so that a press right after the page appears already opens a level.
  const [controller] = useState(() => createPageLevels(browserLevelHistory(), { marker, readLevel, onChange: setLevels }));
  useEffect(() => () => controller.dispose(), [controller]);
  return {
    levels,
    open: (level: PredictionLevel) => controller.open(level),
    close: (count?: number) => controller.close(count),
  };
}
