import type { GuaEntry, PalaceEntry } from "./knowledgeBase";

/** Shown where a value is missing. */
export const missingText = "—";

/**
 * A palace's place and element, as its row summary and its search hit's meta.
 *
 * @example
 *   palaceSummary(palaceById.get(1)!); // "正北 · 水"
 */
export function palaceSummary(palace: PalaceEntry): string {
  return `${palace.direction} · ${palace.element || missingText}`;
}

/**
 * A trigram's image, direction and element joined by " · ", each missing one written as `missing`.
 *
 * @example
 *   trigramImageLine(guaById.get("ba.kan")!); // "水 · 正北 · 水"
 *   trigramImageLine(guaById.get("hx.0001")!, "—"); // "— · — · —"
 */
export function trigramImageLine(entry: GuaEntry, missing = ""): string {
  return [entry.nature_image, entry.direction, entry.element].map((value) => value ?? missing).join(" · ");
}

/**
 * A hexagram's upper and lower trigram by name, a missing one as "—"; `spaced` puts a
 * space before 上 and 下, as the knowledge panel shows it.
 *
 * @example
 *   hexagramTrigramLine({ upper: kan, lower: zhen }); // "坎上 · 震下"
 *   hexagramTrigramLine({ upper: kan, lower: undefined }, true); // "坎 上 · — 下"
 */
export function hexagramTrigramLine(trigrams: { upper: GuaEntry | undefined; lower: GuaEntry | undefined }, spaced = false): string {
  const gap = spaced ? " " : "";
  return `${trigrams.upper?.name ?? missingText}${gap}上 · ${trigrams.lower?.name ?? missingText}${gap}下`;
}
