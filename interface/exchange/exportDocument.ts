import { AppInfo } from "../data/appInfo";
import { getRepository } from "../data/getRepository";
import type { ReadonlyRecord, Record } from "../data/record";
import { tagNameMap } from "../data/tags";
import { guaNameById, symbolNameById } from "../kb/lookups";
import type { ExportedPrediction } from "../lottery/prediction";
import { exportPredictions } from "../lottery/predictionStore";
import { EXCHANGE_FORMAT, EXCHANGE_VERSION, type ExchangeFile, type ExchangeRecord, type ExchangeSource } from "./exchangeFile";

const two = (value: number) => String(value).padStart(2, "0");

/**
 * The `date` of a record's entry: nothing without a time; the stored UTC date for
 * day precision (stored at 12:00 UTC); otherwise the local "YYYY-MM-DD HH:MM",
 * which `parseImportDate` reads back to the same instant in the same time zone.
 *
 * @example
 *   exportDateText({ ...record, occurred_at: "2026-10-24T12:00:00.000Z", occurred_precision: "day" }); // "2026-10-24"
 *   exportDateText({ ...record, occurred_at: "2026-10-24T00:30:00.000Z", occurred_precision: "minute" }); // "2026-10-24 08:30" at UTC+8
 */
export function exportDateText(record: Pick<Record, "occurred_at" | "occurred_precision">): string | undefined {
  const text = record.occurred_at;
  if (text === null) return undefined;
  if (record.occurred_precision === "day") return text.slice(0, 10);
  const instant = new Date(text);
  if (Number.isNaN(instant.getTime())) return undefined;
  const date = `${String(instant.getFullYear()).padStart(4, "0")}-${two(instant.getMonth() + 1)}-${two(instant.getDate())}`;
  return `${date} ${two(instant.getHours())}:${two(instant.getMinutes())}`;
}

/** The sources table under construction: each distinct trimmed text gets the next "src.NNN". */
class SourcesTable {
  readonly entries: ExchangeSource[] = [];
  private readonly idByText = new Map<string, string>();

  idOf(source: string | null | undefined): string | undefined {
    const text = (source ?? "").trim();
    if (text === "") return undefined;
    let id = this.idByText.get(text);
    if (id === undefined) {
      id = `src.${String(this.entries.length + 1).padStart(3, "0")}`;
      this.idByText.set(text, id);
      this.entries.push({ id, text });
    }
    return id;
  }
}

/** Ids mapped to their names; ids without a name are dropped. */
function namesOf(ids: readonly string[], names: ReadonlyMap<string, string>): string[] {
  const found: string[] = [];
  for (const id of ids) {
    const name = names.get(id);
    if (name !== undefined) found.push(name);
  }
  return found;
}

function recordEntry(record: ReadonlyRecord, sourceId: string | undefined, tagNames: ReadonlyMap<string, string>): ExchangeRecord {
  // Members are added one by one in the file's order; optional ones only when they have a value.
  const entry: Partial<ExchangeRecord> = { id: record.id, content: record.content };
  if (sourceId !== undefined) entry.source_id = sourceId;
  entry.shu = record.shu;
  // A tag that is gone is written as its id, so that the import creates a tag of that name.
  entry.tags = record.tag_ids.map((id) => tagNames.get(id) ?? id);
  entry.symbols = namesOf(record.symbol_ids, symbolNameById);
  entry.guas = namesOf(record.gua_ids, guaNameById);
  const date = exportDateText(record);
  if (date !== undefined) entry.date = date;
  if (record.derivation && record.derivation.trim() !== "") entry.derivation = record.derivation;
  if (record.deleted_at) entry.deleted_at = record.deleted_at;
  return entry as ExchangeRecord;
}

/** What an export document is made of. */
export interface ExportContents {
  records: readonly ReadonlyRecord[];
  tagNames: ReadonlyMap<string, string>;
  predictions: readonly ExportedPrediction[];
  exportedAt: Date;
}

/**
 * The exchange file of the given records, tags and predictions, in the export's key
 * order; `sources` and `predictions` are left out when empty.
 *
 * @example
 *   exportDocumentOf({ records: [record], tagNames: new Map(), predictions: [], exportedAt: new Date() }).records[0]?.id;
 */
export function exportDocumentOf(contents: ExportContents): ExchangeFile {
  const sources = new SourcesTable();
  const records = contents.records.map((record) => recordEntry(record, sources.idOf(record.source), contents.tagNames));
  const predictions = contents.predictions.map(({ id, type, flat, special, created_at, choices }) => ({ id, type, flat, special, created_at, choices }));
  return {
    format: EXCHANGE_FORMAT,
    version: EXCHANGE_VERSION,
    exported_at: contents.exportedAt.toISOString(),
    app_version: AppInfo.version,
    ...(sources.entries.length > 0 ? { sources: sources.entries } : {}),
    records,
    ...(predictions.length > 0 ? { predictions } : {}),
  };
}

/**
 * The whole notebook as an exchange file: every stored record, tombstones included,
 * in the repository's order, tags by name, knowledge-base names, and every stored
 * prediction (newest first) with its source choices.
 *
 * @example
 *   const document = await buildExportDocument();
 *   document.records.length; // live records and tombstones
 */
export async function buildExportDocument(exportedAt: Date = new Date()): Promise<ExchangeFile> {
  const [records, tagNames] = [await getRepository().readAll(), await tagNameMap()];
  return exportDocumentOf({ records, tagNames, predictions: exportPredictions(), exportedAt });
}
