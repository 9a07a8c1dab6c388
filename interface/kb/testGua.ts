import type { GuaEntry } from "./knowledgeBase";
import { guaById } from "./lookups";

/**
 * For tests: the shipped gua entry with this id, failing loudly when there is none.
 *
 * @example
 *   lineBits(guaEntry("hx.0003")); // [1, 0, 0, 0, 1, 0]
 */
export function guaEntry(id: string): GuaEntry {
  const found = guaById.get(id);
  if (!found) throw new Error(`no gua entry ${id}`);
  return found;
}
