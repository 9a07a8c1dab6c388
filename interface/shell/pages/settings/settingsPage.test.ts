import { describe, expect, test } from "vitest";
import { storedRecord } from "../../../../tests/fixtures/records";
import { backupRunMessage, exportMessage, livePresetCount, removePresetMessage, sampleLoadMessage } from "./settingsPage";

describe("the settings page's counts and messages", () => {
  test("the preset row counts live preset records only", () => {
    const records = [
      storedRecord({ id: "stress.0001" }),
      storedRecord({ id: "stress.0002", deleted_at: "2026-02-01T00:00:00.000Z" }),
      storedRecord({ id: "rec.mine" }),
    ];
    expect(livePresetCount(records)).toBe(1);
    expect(livePresetCount([storedRecord({ id: "rec.stress.1" })])).toBe(0);
  });

  test.each([
    [removePresetMessage({ ok: true, removed: 2 }), "已移除 2 条预置数据，真实记录未动"],
    [removePresetMessage({ ok: false, error: new Error("写入失败") }), "移除失败：写入失败"],
    [removePresetMessage({ ok: false, error: "替换数据文件失败" }), "移除失败：替换数据文件失败"],
    [exportMessage({ ok: true, outcome: { file: "lanxi-20261206-0930.json", count: 12 } }), "已导出 lanxi-20261206-0930.json（12 条，含已删除的）"],
    [exportMessage({ ok: true, outcome: undefined }), "已取消导出"],
    [exportMessage({ ok: false, error: new Error("系统不支持分享文件") }), "导出失败：系统不支持分享文件"],
    [sampleLoadMessage(9), "已载入 9 条示例记录"],
    [sampleLoadMessage(0), "已有记录，未重复载入"],
    [backupRunMessage({ ok: true, skipped: false, bytes: 900, records: 12 }, 3), "已备份 12 条（第 3 次）"],
    [backupRunMessage({ ok: false, skipped: true, reason: "" }, 0), "备份跳过：未知原因"],
    [backupRunMessage({ ok: false, skipped: false, reason: "HTTP 500" }, 0), "备份没成功，下次会自动重试（你的数据在本地不受影响）"],
  ])("%s", (actual, expected) => {
    expect(actual).toBe(expected);
  });
});
