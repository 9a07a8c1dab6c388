import { isLive, type Record } from "../data/record";
import type { ImportMode } from "../lottery/predictionStore";

export type { ImportMode };

/**
 * One usable import row in the shape of a stored record, without its timestamps.
 *
 * @example
 *   const draft: ImportDraft = { id: null, content: "两只鸟", source: null, shu: 18, occurred_at: null,
 *     occurred_precision: "day", derivation: null, tag_ids: [], symbol_ids: [], gua_ids: [], deleted_at: null };
 */
export type ImportDraft = Omit<Record, "id" | "created_at" | "updated_at" | "deleted_at"> & {
  id: string | null;
  deleted_at: string | null;
};

/**
 * What an import writes and what it says about it.
 *
 * @example
 *   planImport(stored, drafts, "merge", { now, newId }).summary;
 *   // "新增 2 条 · 更新 1 条 · 未变 7 条 · 保留原有 10 条（导入后共 12 条）。"
 */
export interface MergePlan {
  mode: ImportMode;
  insert: Record[];
  update: Record[];
  unchanged: number;
  removed: number;
  before: number;
  after: number;
  summary: string;
}

/** The one time stamp of an import and the source of new record ids. */
export interface PlanOptions {
  now: string;
  newId: () => string;
}

/**
 * The key under which a draft finds a stored record without an id match.
 *
 * @example
 *   recordMatchKey({ content: "两只鸟", shu: 18, occurred_at: null }); // '["两只鸟",18,null]'
 */
export function recordMatchKey(record: Pick<Record, "content" | "shu" | "occurred_at">): string {
  return JSON.stringify([record.content, record.shu, record.occurred_at]);
}

/** The draft's record fields (everything but the id, the stamps and the deletion), lists copied. */
function recordFields(draft: ImportDraft) {
  return {
    content: draft.content,
    source: draft.source,
    shu: draft.shu,
    occurred_at: draft.occurred_at,
    occurred_precision: draft.occurred_precision,
    derivation: draft.derivation,
    tag_ids: [...draft.tag_ids],
    symbol_ids: [...draft.symbol_ids],
    gua_ids: [...draft.gua_ids],
  };
}

function newStoredRecord(draft: ImportDraft, { now, newId }: PlanOptions): Record {
  return { id: draft.id ?? newId(), ...recordFields(draft), created_at: now, updated_at: now, deleted_at: draft.deleted_at };
}

function sameMultiset(a: readonly string[], b: readonly string[]): boolean {
  if (a.length !== b.length) return false;
  // Lists in the same order need no sorting; that is the common case of a file read back.
  if (a.every((value, index) => value === b[index])) return true;
  const left = [...a].sort();
  const right = [...b].sort();
  return left.every((value, index) => value === right[index]);
}

/** Whether a draft would change nothing of a stored record; absent optional fields count as null. */
function sameAsStored(stored: Record, draft: ImportDraft): boolean {
  return (
    stored.content === draft.content &&
    (stored.source ?? null) === draft.source &&
    stored.shu === draft.shu &&
    stored.occurred_at === draft.occurred_at &&
    stored.occurred_precision === draft.occurred_precision &&
    (stored.derivation ?? null) === draft.derivation &&
    (stored.deleted_at ?? null) === draft.deleted_at &&
    sameMultiset(stored.tag_ids, draft.tag_ids) &&
    sameMultiset(stored.symbol_ids, draft.symbol_ids) &&
    sameMultiset(stored.gua_ids, draft.gua_ids)
  );
}

/** The stored record with the draft's fields, keeping its own id and creation time. */
function updatedRecord(stored: Record, draft: ImportDraft, now: string): Record {
  return { ...stored, ...recordFields(draft), deleted_at: draft.deleted_at, updated_at: now };
}

function planReplace(stored: readonly Record[], drafts: readonly ImportDraft[], options: PlanOptions): MergePlan {
  // Two rows with one id would store one record: the later row wins, in the earlier one's place.
  const byId = new Map<string, Record>();
  for (const draft of drafts) {
    const record = newStoredRecord(draft, options);
    byId.set(record.id, record);
  }
  const insert = [...byId.values()];
  const before = stored.length;
  return {
    mode: "replace",
    insert,
    update: [],
    unchanged: 0,
    removed: before,
    before,
    after: insert.length,
    summary: `清空原有 ${before} 条，导入 ${insert.length} 条。`,
  };
}

/** The stored records by id and by match key, kept current as the plan goes on. */
class RecordIndex {
  private readonly byId = new Map<string, Record>();
  private readonly idByKey = new Map<string, string>();

  constructor(records: readonly Record[]) {
    for (const record of records) this.add(record);
  }

  /** The record with the draft's id, else the one with its match key. */
  match(draft: ImportDraft): Record | undefined {
    const byId = draft.id === null ? undefined : this.byId.get(draft.id);
    if (byId) return byId;
    const id = this.idByKey.get(recordMatchKey(draft));
    return id === undefined ? undefined : this.byId.get(id);
  }

  /** Takes in a new record; of two stored records with one key the first keeps it. */
  add(record: Record): void {
    this.byId.set(record.id, record);
    const key = recordMatchKey(record);
    if (!this.idByKey.has(key)) this.idByKey.set(key, record.id);
  }

  /** Puts a changed record in place of its earlier state, moving its key. */
  replace(before: Record, after: Record): void {
    const oldKey = recordMatchKey(before);
    if (this.idByKey.get(oldKey) === before.id) this.idByKey.delete(oldKey);
    this.add(after);
  }
}

function planMerge(stored: readonly Record[], drafts: readonly ImportDraft[], options: PlanOptions): MergePlan {
  const index = new RecordIndex(stored);
  const insert: Record[] = [];
  const update: Record[] = [];
  let unchanged = 0;
  for (const draft of drafts) {
    const match = index.match(draft);
    if (!match) {
      const record = newStoredRecord(draft, options);
      insert.push(record);
      index.add(record);
      continue;
    }
    // A stored tombstone is never revived by a live row.
    if (sameAsStored(match, draft) || (!isLive(match) && draft.deleted_at === null)) {
      unchanged += 1;
      continue;
    }
    const record = updatedRecord(match, draft, options.now);
    update.push(record);
    index.replace(match, record);
  }
  const before = stored.length;
  const after = before + insert.length;
  return {
    mode: "merge",
    insert,
    update,
    unchanged,
    removed: 0,
    before,
    after,
    summary: `新增 ${insert.length} 条 · 更新 ${update.length} 条 · 未变 ${unchanged} 条 · 保留原有 ${before} 条（导入后共 ${after} 条）。`,
  };
}

/**
 * What importing these drafts into these stored records (tombstones included) writes.
 * `replace` makes every draft a new record; `merge` matches each draft by id, else by
 * `recordMatchKey`, and updates, inserts or leaves it. A pure function.
 *
 * @example
 *   const plan = planImport(await getRepository().all(), drafts, "merge", { now: nowIso(), newId: newRecordId });
 *   plan.insert.length + plan.update.length; // the records to put
 */
export function planImport(stored: readonly Record[], drafts: readonly ImportDraft[], mode: ImportMode, options: PlanOptions): MergePlan {
  return mode === "replace" ? planReplace(stored, drafts, options) : planMerge(stored, drafts, options);
}
