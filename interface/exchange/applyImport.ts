import { getRepository } from "../data/getRepository";
import { newRecordId } from "../data/ids";
import { ensureTagsByName, listTags } from "../data/tags";
import { nowIso } from "../data/time";
import { guaIdByName, symbolIdByName } from "../kb/lookups";
import { importPredictions } from "../lottery/predictionStore";
import type { ImportReport, ImportRow } from "./exchangeFile";
import { planImport, type ImportDraft, type ImportMode, type MergePlan } from "./importPlan";

/**
 * What an import did.
 *
 * @example
 *   const result = await applyImport(report, "merge");
 *   result.plan.summary; // "新增 3 条 · 更新 0 条 · …"
 */
export interface ImportResult {
  plan: MergePlan;
  tagsCreated: number;
  predictionsAdded: number;
  predictionsUpdated: number;
  predictionsUnchanged: number;
  choicesRestored: number;
}

/** The ids of these names, in order, each id once; a name without an id is dropped. */
function idsOf(names: readonly string[], idByName: (name: string) => string | undefined): string[] {
  const ids = new Set<string>();
  for (const name of names) {
    const id = idByName(name);
    if (id !== undefined) ids.add(id);
  }
  return [...ids];
}

/**
 * An import row as a draft: tag names become the resolved tag ids (a name that did
 * not resolve stays as it is), symbol and gua names become knowledge-base ids.
 *
 * @example
 *   importDraft({ ...row, tags: ["白鹭"], guas: ["乾"] }, new Map([["白鹭", "tag.1"]])); // tag_ids ["tag.1"], gua_ids ["ba.qian"]
 */
export function importDraft(row: ImportRow, tagIds: ReadonlyMap<string, string>): ImportDraft {
  return {
    id: row.id,
    content: row.content,
    source: row.source,
    shu: row.shu,
    occurred_at: row.occurred_at,
    occurred_precision: row.occurred_precision,
    derivation: row.derivation,
    tag_ids: idsOf(row.tags, (name) => tagIds.get(name) ?? name),
    symbol_ids: idsOf(row.symbols, (name) => symbolIdByName.get(name)),
    gua_ids: idsOf(row.guas, (name) => guaIdByName.get(name)),
    deleted_at: row.deleted_at,
  };
}

/**
 * Carries a checked file into storage: its tags are found or created at once, its
 * rows merged into (or, with `replace`, put in place of) the stored records, and its
 * predictions handed to the prediction store. Tags are never removed. Storage
 * failures are raised with their message.
 *
 * @example
 *   const { plan, tagsCreated } = await applyImport(checkImportText(text, { knownSymbols, knownGuas }), "merge");
 */
export async function applyImport(report: ImportReport, mode: ImportMode): Promise<ImportResult> {
  const tagsBefore = (await listTags()).length;
  const tagIds = await ensureTagsByName(report.valid.flatMap((row) => row.tags));
  const tagsCreated = (await listTags()).length - tagsBefore;

  const drafts = report.valid.map((row) => importDraft(row, tagIds));
  const repository = getRepository();
  const plan = planImport(await repository.all(), drafts, mode, { now: nowIso(), newId: newRecordId });
  if (mode === "replace") await repository.replaceAll(plan.insert);
  else if (plan.insert.length + plan.update.length > 0) await repository.putMany([...plan.insert, ...plan.update]);

  const predictions = importPredictions(report.predictions, mode);
  return {
    plan,
    tagsCreated,
    predictionsAdded: predictions.added,
    predictionsUpdated: predictions.updated,
    predictionsUnchanged: predictions.unchanged,
    choicesRestored: predictions.choicesRestored,
  };
}

/**
 * The done step's line on the file's predictions, or null when it held none. A
 * group found exactly as stored is named as unchanged, as the records are.
 *
 * @example
 *   predictionsNote({ ...result, predictionsAdded: 1, predictionsUpdated: 0, predictionsUnchanged: 0, choicesRestored: 2 });
 *   // "推算：新增 1 组、更新 0 组，恢复 2 个号码的来源选择。"
 *   predictionsNote({ ...result, predictionsAdded: 0, predictionsUpdated: 0, predictionsUnchanged: 4, choicesRestored: 0 });
 *   // "推算：新增 0 组、更新 0 组、未变 4 组。"
 */
export function predictionsNote(result: ImportResult): string | null {
  const { predictionsAdded: added, predictionsUpdated: updated, predictionsUnchanged: unchanged, choicesRestored } = result;
  if (added + updated + unchanged === 0) return null;
  const unchangedPart = unchanged > 0 ? `、未变 ${unchanged} 组` : "";
  const restoredPart = choicesRestored > 0 ? `，恢复 ${choicesRestored} 个号码的来源选择` : "";
  return `推算：新增 ${added} 组、更新 ${updated} 组${unchangedPart}${restoredPart}。`;
}
