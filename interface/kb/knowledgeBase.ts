import { checkKnowledgeBaseFormat } from "./formatCheck";
import data from "./public-kb.json";

/**
 * One of the nine palaces of the Luoshu square; `id` is its Luoshu number.
 *
 * @example
 *   const kan: PalaceEntry = publicKnowledgeBase.content.palace[0]!; // { id: 1, name: "坎", gua_id: "ba.kan", direction: "正北", … }
 */
export interface PalaceEntry {
  readonly id: number;
  readonly name: string;
  /** The trigram that rules the palace; null for the centre palace 5. */
  readonly gua_id: string | null;
  readonly direction: string;
  readonly element: string;
  readonly season: string;
  readonly yuan: null;
  readonly affair: string;
  readonly keywords: readonly string[];
}

/**
 * A trigram ("bagua", id "ba.{name}") or a hexagram ("hexagram", id "hx.{seq:4}");
 * the two share one section and one id space. Hexagrams carry null in every attribute
 * that only trigrams have, and trigrams null in the two trigram references.
 *
 * @example
 *   const tun = guaById.get("hx.0003"); // { kind: "hexagram", name: "水雷屯", upper_gua_id: "ba.kan", lower_gua_id: "ba.zhen", … }
 */
export interface GuaEntry {
  readonly id: string;
  readonly kind: "bagua" | "hexagram";
  /** Earlier Heaven number 1–8 for a trigram, King Wen sequence number 1–64 for a hexagram. */
  readonly seq: number;
  readonly name: string;
  readonly short_name: string;
  /** The Unicode trigram (U+2630–U+2637) or hexagram (U+4DC0 + seq − 1) character. */
  readonly symbol: string;
  readonly upper_gua_id: string | null;
  readonly lower_gua_id: string | null;
  readonly palace_id: number | null;
  readonly direction: string | null;
  readonly element: string | null;
  readonly yin_yang: "阳" | "阴" | null;
  readonly family_role: string | null;
  readonly nature_image: string | null;
  readonly virtue: string | null;
  readonly body_part: string | null;
  readonly animal: string | null;
  readonly color: string | null;
  readonly keywords: readonly string[];
  readonly brief: string | null;
  readonly is_builtin: number;
  readonly builtin_version: number;
  readonly created_at: string;
  readonly updated_at: string;
}

/**
 * An everyday image (象) that records can point to through `symbol_ids`.
 *
 * @example
 *   const sky = publicKnowledgeBase.content.symbol[0]!; // { id: "sym.001", name: "天", category: "自然象", sub_category: null, … }
 */
export interface SymbolEntry {
  readonly id: string;
  readonly name: string;
  readonly category: string;
  /** Set only for some plants, e.g. "乔木" for 松柏. */
  readonly sub_category: string | null;
  readonly brief: string;
  readonly keywords: readonly string[];
  readonly image_path: null;
  readonly use_count: number;
  readonly is_builtin: number;
  readonly builtin_version: number;
  readonly created_at: string;
  readonly updated_at: string;
}

/**
 * A link from a symbol to a trigram; weight 3 marks the image's primary trigram, 1 a secondary one.
 *
 * @example
 *   const link: SymbolGuaLink = { symbol_id: "sym.001", gua_id: "ba.qian", weight: 3, note: "乾为天" };
 */
export interface SymbolGuaLink {
  readonly symbol_id: string;
  readonly gua_id: string;
  readonly weight: number;
  readonly note: string;
}

/** What an alias says about its target. */
export type AliasKind = "synonym" | "abbr" | "direction" | "number" | "element";

/**
 * Another word for a symbol or a gua entry, e.g. 天空 for 天 or "6" for 乾.
 *
 * @example
 *   const alias: AliasEntry = { id: "al.0001", term: "天空", norm: "天空", kind: "synonym", target_type: "symbol",
 *     target_id: "sym.001", weight: 1, is_builtin: 1, created_at: "2026-10-21T00:00:00+08:00" };
 */
export interface AliasEntry {
  readonly id: string;
  readonly term: string;
  readonly norm: string;
  readonly kind: AliasKind;
  readonly target_type: "symbol" | "gua";
  readonly target_id: string;
  readonly weight: number;
  readonly is_builtin: number;
  readonly created_at: string;
}

/**
 * The five sections, each in its display order; the checksum covers exactly this object.
 *
 * @example
 *   publicKnowledgeBase.content.gua.length; // 72: the 8 trigrams, then the 64 hexagrams
 */
export interface KnowledgeBaseContent {
  readonly palace: readonly PalaceEntry[];
  readonly gua: readonly GuaEntry[];
  readonly symbol: readonly SymbolEntry[];
  readonly symbol_gua: readonly SymbolGuaLink[];
  readonly alias: readonly AliasEntry[];
}

/** Declared section sizes; informative only, nothing compares them with the sections. */
export interface KnowledgeBaseCounts {
  readonly palace: number;
  readonly gua: number;
  readonly symbol: number;
  readonly symbol_gua: number;
  readonly alias: number;
}

/**
 * The built-in, read-only reference data set: a header and its content.
 *
 * @example
 *   publicKnowledgeBase.kb_format; // "jiugong-public-kb"
 */
export interface PublicKnowledgeBase {
  readonly kb_format: string;
  readonly kb_version: number;
  readonly kb_name: string;
  /** A calendar date, "YYYY-MM-DD". */
  readonly released_at: string;
  readonly source: string;
  readonly license: string;
  readonly counts: KnowledgeBaseCounts;
  /** "sha256:" + 64 lowercase hex digits over the canonical JSON of `content`. */
  readonly checksum: string;
  readonly content: KnowledgeBaseContent;
}

/**
 * The data set shipped with the interface, shared by the whole process and never written to.
 * Its text lives in public-kb.json; `node tools/kb-checksum.mjs` refreshes the stored checksum.
 * The format check runs once, as this module loads: nothing can use the data set before
 * it, and a failure stops the interface from starting.
 *
 * @example
 *   publicKnowledgeBase.content.palace.map((palace) => palace.name).join(""); // "坎坤震巽中乾兑艮离"
 */
export const publicKnowledgeBase = data as PublicKnowledgeBase;
checkKnowledgeBaseFormat(publicKnowledgeBase);
