// The records of an open document as rows, read leniently: what cannot be shown is counted.

export interface Row {
  /** Position of the record in the document's `records`. */
  index: number;
  content: string;
  source: string;
  shu: number;
  date: string;
  derivation: string;
  tags: string[];
  symbols: string[];
  guas: string[];
}

export interface DerivedRows {
  rows: Row[];
  deleted: number;
  invalid: number;
}

type Entry = Record<string, unknown>;

function isObject(value: unknown): value is Entry {
  return typeof value === "object" && value !== null && !Array.isArray(value);
}

function strings(value: unknown): string[] {
  return Array.isArray(value) ? value.filter((item): item is string => typeof item === "string") : [];
}

/**
 * The `sources` table as id → text, from an array of {id, text} or an object of texts.
 * @example sourcesTable([{ id: "src.001", text: "体术 03.07" }]).get("src.001") === "体术 03.07"
 */
export function sourcesTable(sources: unknown): Map<string, string> {
  const table = new Map<string, string>();
  if (Array.isArray(sources)) {
    for (const entry of sources) {
      if (isObject(entry) && typeof entry.id === "string" && typeof entry.text === "string") {
        table.set(entry.id, entry.text);
      }
    }
  } else if (isObject(sources)) {
    for (const [id, text] of Object.entries(sources)) if (typeof text === "string") table.set(id, text);
  }
  return table;
}

/**
 * A record's number: a JSON number, or a non-blank string read as one; NaN otherwise.
 * @example shuOf("07") === 7; Number.isNaN(shuOf("")) === true; Number.isNaN(shuOf(true)) === true
 */
function shuOf(value: unknown): number {
  if (typeof value === "number") return value;
  if (typeof value === "string" && value.trim() !== "") return Number(value);
  return Number.NaN;
}

function isDeleted(entry: Entry): boolean {
  const at = entry.deleted_at;
  return (at !== undefined && at !== null && at !== "") || entry.deleted === true;
}

/**
 * The rows of a document with the counts of tombstones and of entries it cannot show.
 * @example deriveRows({ records: [{ content: "白鹭", shu: "07" }, { deleted: true }, 3] })
 *   → one row with shu 7, deleted 1, invalid 1
 */
export function deriveRows(document: unknown): DerivedRows {
  const result: DerivedRows = { rows: [], deleted: 0, invalid: 0 };
  if (!isObject(document) || !Array.isArray(document.records)) return result;
  const sources = sourcesTable(document.sources);
  document.records.forEach((entry: unknown, index: number) => {
    if (!isObject(entry)) {
      result.invalid++;
      return;
    }
    if (isDeleted(entry)) {
      result.deleted++;
      return;
    }
    const shu = shuOf(entry.shu);
    if (typeof entry.content !== "string" || entry.content.trim() === "" || !Number.isInteger(shu) || shu < 0 || shu > 100) {
      result.invalid++;
      return;
    }
    const inline = typeof entry.source === "string" ? entry.source.trim() : "";
    const linked = typeof entry.source_id === "string" ? (sources.get(entry.source_id) ?? "") : "";
    result.rows.push({
      index,
      content: entry.content,
      source: inline || linked,
      shu,
      date: typeof entry.date === "string" ? entry.date : typeof entry.occurred_at === "string" ? entry.occurred_at : "",
      derivation: typeof entry.derivation === "string" ? entry.derivation : "",
      tags: strings(entry.tags),
      symbols: strings(entry.symbols),
      guas: strings(entry.guas),
    });
  });
  return result;
}
