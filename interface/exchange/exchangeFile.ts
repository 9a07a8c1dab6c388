import type { OccurredPrecision } from "../data/record";
import type { ExportedPrediction, ImportedPrediction } from "../lottery/prediction";

/** The format tag of every exchange file. */
export const EXCHANGE_FORMAT = "lanxi-kb";
/** The newest format version this interface reads and the one it writes. */
export const EXCHANGE_VERSION = 1;
/** The most record entries one import takes. */
export const MAX_IMPORT_RECORDS = 20_000;
/** The most prediction entries one import reads; later ones are ignored. */
export const MAX_IMPORT_PREDICTIONS = 2000;
/** The longest source text, in code points after trimming. */
export const MAX_SOURCE_LENGTH = 20_000;

/**
 * One entry of the sources table: several records share it when their source texts are equal.
 *
 * @example
 *   const source: ExchangeSource = { id: "src.001", text: "香术特码 07" };
 */
export interface ExchangeSource {
  id: string;
  text: string;
}

/**
 * A record as the export writes it; optional members are left out rather than written empty.
 *
 * @example
 *   const entry: ExchangeRecord = { id: "rec.1", content: "两只鸟", shu: 18, tags: ["白鹭"], symbols: [], guas: [], date: "2026-10-24" };
 */
export interface ExchangeRecord {
  id: string;
  content: string;
  source_id?: string;
  shu: number;
  tags: string[];
  symbols: string[];
  guas: string[];
  date?: string;
  derivation?: string;
  deleted_at?: string;
}

/**
 * The one JSON document in which a notebook leaves the device and comes back
 * (export, backup, import, online editor). Members in the order the export writes them.
 *
 * @example
 *   const file: ExchangeFile = { format: "lanxi-kb", version: 1, exported_at: "2026-12-06T01:30:00.000Z",
 *     app_version: "v1.1.0", records: [] };
 */
export interface ExchangeFile {
  format: typeof EXCHANGE_FORMAT;
  version: typeof EXCHANGE_VERSION;
  exported_at: string;
  app_version: string;
  sources?: ExchangeSource[];
  records: ExchangeRecord[];
  predictions?: ExportedPrediction[];
}

export type ImportIssueLevel = "error" | "warn";

/**
 * One problem the import check found. `row` is the 1-based position of the record
 * entry, or 0 for the whole file, the sources table and the predictions.
 *
 * @example
 *   const issue: ImportIssue = { row: 3, field: "shu", level: "error", code: "shu_missing", message: "缺少术（数）。" };
 */
export interface ImportIssue {
  row: number;
  field: string;
  level: ImportIssueLevel;
  code: string;
  message: string;
  value?: unknown;
}

/**
 * One usable record row of an import, in file order, with its names not yet turned into ids.
 *
 * @example
 *   const row: ImportRow = { id: null, content: "两只鸟", source: null, shu: 18, occurred_at: null,
 *     occurred_precision: "day", derivation: null, tags: [], symbols: [], guas: [], deleted_at: null };
 */
export interface ImportRow {
  id: string | null;
  content: string;
  source: string | null;
  shu: number;
  occurred_at: string | null;
  occurred_precision: OccurredPrecision;
  derivation: string | null;
  tags: string[];
  symbols: string[];
  guas: string[];
  deleted_at: string | null;
}

/**
 * What the check says of a file: the usable rows and predictions, every problem, one summary line.
 *
 * @example
 *   const report = checkImportText(text, { knownSymbols, knownGuas });
 *   if (report.valid.length > 0) await applyImport(report, "merge");
 */
export interface ImportReport {
  ok: boolean;
  total: number;
  valid: ImportRow[];
  predictions: ImportedPrediction[];
  errors: ImportIssue[];
  warnings: ImportIssue[];
  summary: string;
}

/**
 * The names the knowledge base knows; a missing set lets every name of its kind through.
 *
 * @example
 *   const known: KnownNames = { knownSymbols, knownGuas };
 */
export interface KnownNames {
  knownSymbols?: ReadonlySet<string>;
  knownGuas?: ReadonlySet<string>;
}
