import { isLive, isStressId, type ReadonlyRecord } from "../../../data/record";
import type { BackupResult } from "../../../exchange/backupClient";

// What the settings page says after each of its actions, and what it counts; the page
// renders these and runs the record operations.

/**
 * The number of live preset records ("stress." ids): the preset row shows only
 * while it is above zero.
 *
 * @example
 *   livePresetCount([storedRecord({ id: "stress.1" })]); // 1
 */
export function livePresetCount(records: readonly ReadonlyRecord[]): number {
  return records.filter((record) => isLive(record) && isStressId(record.id)).length;
}

/**
 * The danger question before removing the preset records.
 *
 * @example
 *   removePresetQuestion(1189); // "移除 1189 条预置数据？你自己录入 / 导入的记录会保留。"
 */
export function removePresetQuestion(count: number): string {
  return `移除 ${count} 条预置数据？你自己录入 / 导入的记录会保留。`;
}

/**
 * The message after a removal: the number actually removed, tombstones of preset
 * records included, or the failure.
 *
 * @example
 *   removePresetMessage({ ok: true, removed: 1190 }); // "已移除 1190 条预置数据，真实记录未动"
 *   removePresetMessage({ ok: false, error: new Error("写入失败") }); // "移除失败：写入失败"
 */
export function removePresetMessage(outcome: { ok: true; removed: number } | { ok: false; error: unknown }): string {
  return outcome.ok ? `已移除 ${outcome.removed} 条预置数据，真实记录未动` : `移除失败：${messageOf(outcome.error)}`;
}

/**
 * The message after the export from the settings page.
 *
 * @example
 *   exportMessage({ ok: true, outcome: { file: "lanxi-20261206-0930.json", count: 12 } });
 *   // "已导出 lanxi-20261206-0930.json（12 条，含已删除的）"
 *   exportMessage({ ok: true, outcome: undefined }); // "已取消导出"
 */
export function exportMessage(result: { ok: true; outcome: { file: string; count: number } | undefined } | { ok: false; error: unknown }): string {
  if (!result.ok) return `导出失败：${messageOf(result.error)}`;
  if (!result.outcome) return "已取消导出";
  return `已导出 ${result.outcome.file}（${result.outcome.count} 条，含已删除的）`;
}

/**
 * The message after loading the sample records in a demonstration build.
 *
 * @example
 *   sampleLoadMessage(9); // "已载入 9 条示例记录"
 *   sampleLoadMessage(0); // "已有记录，未重复载入"
 */
export function sampleLoadMessage(added: number): string {
  return added > 0 ? `已载入 ${added} 条示例记录` : "已有记录，未重复载入";
}

/** What a failed backup says: the notebook itself is never touched. */
export const BACKUP_FAILED = "备份没成功，下次会自动重试（你的数据在本地不受影响）";

/**
 * The message after "备份一次".
 *
 * @example
 *   backupRunMessage({ ok: true, skipped: false, bytes: 900, records: 12 }, 3); // "已备份 12 条（第 3 次）"
 *   backupRunMessage({ ok: false, skipped: true, reason: "还没有记录" }, 0); // "备份跳过：还没有记录"
 */
export function backupRunMessage(result: BackupResult, successCount: number): string {
  if (result.ok) return `已备份 ${result.records} 条（第 ${successCount} 次）`;
  if (result.skipped) return `备份跳过：${result.reason || "未知原因"}`;
  return BACKUP_FAILED;
}

function messageOf(error: unknown): string {
  return error instanceof Error ? error.message : String(error);
}
