import { copyRecord } from "./copy";
import { getRepository } from "./getRepository";
import { newRecordId } from "./ids";
import { isLive, isStressId, type ReadonlyRecord, type Record, type RecordInput } from "./record";
import { compareRecords } from "./recordOrder";
import { sampleRecords } from "./samples";
import { dayPrecisionNoon, nowIso } from "./time";
import { contentProblem, shuProblem } from "./validation";

/** The answer of an operation that can refuse user input. */
export type SaveResult = { ok: true; row: Record } | { ok: false; error: string };

const CONTENT_EMPTY = "请先填写内容";
const CONTENT_TOO_LONG = "内容太长（最多 500 字）";
const SHU_INVALID = "术（数）只能是 0–100 的整数";
const RECORD_MISSING = "这条记录不存在（可能已被删除）";

/**
 * Creates a record, or changes the live record with the given id. Checks run in
 * the order content, number, existence; nothing is written on a refusal.
 *
 * @example
 *   const saved = await saveRecord({ content: " 两只鸟 ", shu: 18, occurred_at: null, occurred_precision: "day", derivation: null });
 *   if (saved.ok) saved.row.content; // "两只鸟"
 */
export async function saveRecord(input: RecordInput, id?: string): Promise<SaveResult> {
  const content = input.content.trim();
  const problem = contentProblem(content);
  if (problem === "empty") return { ok: false, error: CONTENT_EMPTY };
  if (problem === "too-long") return { ok: false, error: CONTENT_TOO_LONG };
  if (shuProblem(input.shu) !== null) return { ok: false, error: SHU_INVALID };
  const now = nowIso();
  const repository = getRepository();

  if (id !== undefined) {
    const old = await repository.get(id);
    if (!old || !isLive(old)) return { ok: false, error: RECORD_MISSING };
    const row: Record = {
      ...old,
      content,
      source: input.source !== undefined ? input.source : (old.source ?? null),
      shu: input.shu,
      occurred_at: input.occurred_at,
      occurred_precision: input.occurred_precision,
      derivation: input.derivation,
      tag_ids: input.tag_ids ?? old.tag_ids,
      symbol_ids: input.symbol_ids ?? old.symbol_ids,
      gua_ids: input.gua_ids ?? old.gua_ids,
      updated_at: now,
    };
    await repository.put(row);
    return { ok: true, row };
  }

  const row = newRecord({ ...input, content }, now);
  await repository.put(row);
  return { ok: true, row };
}

/** A new live record with a fresh id, stamped `now`; absent lists are empty, an absent source is null. */
function newRecord(input: RecordInput, now: string): Record {
  return {
    id: newRecordId(),
    content: input.content,
    source: input.source ?? null,
    shu: input.shu,
    occurred_at: input.occurred_at,
    occurred_precision: input.occurred_precision,
    derivation: input.derivation,
    tag_ids: input.tag_ids ?? [],
    symbol_ids: input.symbol_ids ?? [],
    gua_ids: input.gua_ids ?? [],
    created_at: now,
    updated_at: now,
    deleted_at: null,
  };
}

/**
 * Soft-deletes a record: it stays stored as a tombstone with `deleted_at` and
 * `updated_at` set to the same time. A missing or deleted record is left alone.
 *
 * @example
 *   await deleteRecord("rec.1"); // getLiveRecord("rec.1") now gives null
 */
export async function deleteRecord(id: string): Promise<void> {
  const repository = getRepository();
  const record = await repository.get(id);
  if (!record || !isLive(record)) return;
  const now = nowIso();
  await repository.put({ ...record, deleted_at: now, updated_at: now });
}

/**
 * All live records in list order, as copies of the page's own.
 *
 * @example
 *   (await listLiveRecords())[0]; // the latest record
 */
export async function listLiveRecords(): Promise<Record[]> {
  return (await readLiveRecords()).map(copyRecord).sort(compareRecords);
}

/**
 * All live records in list order, shared with the back end rather than copied, for
 * pages that only read them: copying them all was much of a large notebook's start.
 *
 * @example
 *   (await readLiveRecordsInOrder())[0]; // the latest record
 */
export async function readLiveRecordsInOrder(): Promise<ReadonlyRecord[]> {
  return (await readLiveRecords()).sort(compareRecords);
}

/**
 * The live records in storage order, shared rather than copied, for passes that
 * only read them (counts, indexes); pages use `listLiveRecords`.
 *
 * @example
 *   (await readLiveRecords()).filter((record) => record.shu === 7).length;
 */
export async function readLiveRecords(): Promise<ReadonlyRecord[]> {
  return (await getRepository().readAll()).filter(isLive);
}

/**
 * The live record with this id, or null for a missing one or a tombstone.
 *
 * @example
 *   await getLiveRecord("rec.1");
 */
export async function getLiveRecord(id: string): Promise<Record | null> {
  const record = await getRepository().get(id);
  return record && isLive(record) ? record : null;
}

/**
 * The number of live records.
 *
 * @example
 *   await countLiveRecords(); // 9 after loadSampleRecords on an empty notebook
 */
export async function countLiveRecords(): Promise<number> {
  let count = 0;
  for (const record of await getRepository().readAll()) if (isLive(record)) count += 1;
  return count;
}

/**
 * Removes every stored record, tombstones included; tags stay.
 *
 * @example
 *   await clearAllRecords();
 */
export async function clearAllRecords(): Promise<void> {
  await getRepository().replaceAll([]);
}

/**
 * Removes every preset record (id "stress.…"), live or not, and answers how many.
 *
 * @example
 *   await removeStressRecords(); // 1189 after the built-in seeding
 */
export async function removeStressRecords(): Promise<number> {
  const repository = getRepository();
  const stored = await repository.readAll();
  const kept = stored.filter((record) => !isStressId(record.id));
  const removed = stored.length - kept.length;
  if (removed > 0) await repository.replaceAll(kept);
  return removed;
}

/**
 * Adds the nine sample records to a notebook without live records, newest first
 * in table order, and answers how many were added (9 or 0).
 *
 * @example
 *   await loadSampleRecords(); // 9 on an empty notebook
 */
export async function loadSampleRecords(): Promise<number> {
  if ((await countLiveRecords()) > 0) return 0;
  const start = Date.now();
  const rows = sampleRecords.map((sample, index) =>
    newRecord(
      { content: sample.content, shu: sample.shu, occurred_at: null, occurred_precision: "day", derivation: null },
      new Date(start - index * 60_000).toISOString(),
    ),
  );
  await getRepository().putMany(rows);
  return rows.length;
}

/**
 * Moves every day-precision time that is not at 12:00 UTC to 12:00 UTC of its
 * local calendar date, tombstones included, in one write; answers how many changed.
 * It reads the stored records without copying them: only corrected ones are new.
 *
 * @example
 *   await normalizeDayPrecision(); // 0 when every day time is already at noon UTC
 */
export async function normalizeDayPrecision(): Promise<number> {
  const repository = getRepository();
  const now = nowIso();
  const corrected: ReadonlyRecord[] = [];
  for (const record of await repository.readAll()) {
    if (record.occurred_precision !== "day" || record.occurred_at === null) continue;
    const noon = dayPrecisionNoon(record.occurred_at);
    if (noon !== null) corrected.push({ ...record, occurred_at: noon, updated_at: now });
  }
  if (corrected.length > 0) await repository.putMany(corrected);
  return corrected.length;
}
