import type { GuaEntry, PalaceEntry, PublicKnowledgeBase } from "./knowledgeBase";
import { publicKnowledgeBase } from "./knowledgeBase";

/**
 * The id and name tables of one data set. Every key is exact: no trimming, no case folding.
 * Hexagram short names ("屯") are deliberately absent from the name tables; a hexagram is
 * found by its full name ("水雷屯"), while a trigram is found by its one-character name.
 */
export interface KnowledgeLookups {
  readonly guaById: ReadonlyMap<string, GuaEntry>;
  readonly palaceById: ReadonlyMap<number, PalaceEntry>;
  readonly symbolNameById: ReadonlyMap<string, string>;
  readonly guaNameById: ReadonlyMap<string, string>;
  readonly symbolIdByName: ReadonlyMap<string, string>;
  readonly guaIdByName: ReadonlyMap<string, string>;
  readonly knownSymbols: ReadonlySet<string>;
  readonly knownGuas: ReadonlySet<string>;
}

/** The names under which a gua entry is found: its name, and for a trigram also its short name. */
function lookupNames(entry: GuaEntry): string[] {
  return entry.kind === "bagua" ? [entry.name, entry.short_name] : [entry.name];
}

/**
 * Builds the lookup tables of a data set, in stored order, so that of two entries with
 * the same key the later one wins.
 *
 * @example
 *   const { guaIdByName } = buildKnowledgeLookups(publicKnowledgeBase);
 *   guaIdByName.get("水雷屯"); // "hx.0003"
 *   guaIdByName.get("屯"); // undefined
 */
export function buildKnowledgeLookups(kb: PublicKnowledgeBase): KnowledgeLookups {
  const { gua, palace, symbol } = kb.content;
  const guaIdByName = new Map<string, string>();
  for (const entry of gua) {
    for (const name of lookupNames(entry)) guaIdByName.set(name, entry.id);
  }
  return {
    guaById: new Map(gua.map((entry) => [entry.id, entry])),
    palaceById: new Map(palace.map((entry) => [entry.id, entry])),
    symbolNameById: new Map(symbol.map((entry) => [entry.id, entry.name])),
    guaNameById: new Map(gua.map((entry) => [entry.id, entry.name])),
    symbolIdByName: new Map(symbol.map((entry) => [entry.name, entry.id])),
    guaIdByName,
    knownSymbols: new Set(symbol.map((entry) => entry.name)),
    knownGuas: new Set(gua.flatMap(lookupNames)),
  };
}

const shipped = buildKnowledgeLookups(publicKnowledgeBase);

/**
 * Gua entry (trigram or hexagram) by id.
 *
 * @example
 *   guaById.get("ba.qian")?.name; // "乾"
 */
export const guaById = shipped.guaById;

/**
 * Palace by Luoshu number.
 *
 * @example
 *   palaceById.get(5)?.name; // "中"
 */
export const palaceById = shipped.palaceById;

/**
 * Symbol name by id; shown as "象·{name}" on a record, written instead of the id on export.
 *
 * @example
 *   symbolNameById.get("sym.001"); // "天"
 */
export const symbolNameById = shipped.symbolNameById;

/**
 * Gua name by id, a hexagram's full name included; shown as "卦·{name}" on a record.
 *
 * @example
 *   guaNameById.get("hx.0003"); // "水雷屯"
 */
export const guaNameById = shipped.guaNameById;

/**
 * Symbol id by name, for the importer.
 *
 * @example
 *   symbolIdByName.get("天"); // "sym.001"
 */
export const symbolIdByName = shipped.symbolIdByName;

/**
 * Gua id by name: every full name, plus each trigram's short name; never a hexagram's short name.
 *
 * @example
 *   guaIdByName.get("乾"); // "ba.qian", the trigram, not 乾为天
 *   guaIdByName.get("乾为天"); // "hx.0001"
 */
export const guaIdByName = shipped.guaIdByName;

/**
 * The names of all symbols.
 *
 * @example
 *   knownSymbols.has("龙"); // true
 */
export const knownSymbols = shipped.knownSymbols;

/**
 * The names under which gua entries are known: every name, plus every trigram's short name.
 *
 * @example
 *   knownGuas.has("水雷屯"); // true
 *   knownGuas.has("屯"); // false
 */
export const knownGuas = shipped.knownGuas;

/**
 * The upper and lower trigram of a gua entry; a null or unknown id gives undefined
 * (always so for a trigram, which has neither).
 *
 * @example
 *   hexagramTrigrams(guaById.get("hx.0003")!); // { upper: 坎's entry, lower: 震's entry }
 */
export function hexagramTrigrams(entry: GuaEntry, byId: ReadonlyMap<string, GuaEntry> = guaById): { upper: GuaEntry | undefined; lower: GuaEntry | undefined } {
  const find = (id: string | null) => (id === null ? undefined : byId.get(id));
  return { upper: find(entry.upper_gua_id), lower: find(entry.lower_gua_id) };
}
