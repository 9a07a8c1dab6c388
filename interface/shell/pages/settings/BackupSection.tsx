import { useEffect, useState } from "preact/hooks";
import { backupConfigured, backupStatusText } from "../../../exchange/backupClient";
import { BACKUP_EVENT, backupConfig, pageBackup, pageBackupState } from "../../../exchange/pageBackup";
import { saveExportFile } from "../../../exchange/ui/exportFile";
import { BACKUP_FAILED, backupRunMessage } from "./settingsPage";
import { SettingsLink, SettingsRow } from "./SettingsRows";

/** The state, read again on every "lanxi:backup" event and whenever the window regains focus. */
function useBackupState() {
  const [state, setState] = useState(pageBackupState.read);
  useEffect(() => {
    const reread = () => setState(pageBackupState.read());
    reread();
    window.addEventListener(BACKUP_EVENT, reread);
    window.addEventListener("focus", reread);
    return () => {
      window.removeEventListener(BACKUP_EVENT, reread);
      window.removeEventListener("focus", reread);
    };
  }, []);
  return [state, () => setState(pageBackupState.read())] as const;
}

/**
 * The settings page's section "备份": the status, the manual upload, the download of
 * the newest backup and the note. Messages go to the page's message line.
 *
 * @example
 *   <BackupSection demo={false} say={setMessage} />
 */
export function BackupSection({ demo, say }: { demo: boolean; say: (text: string) => void }) {
  const [state, reread] = useBackupState();
  const [busy, setBusy] = useState<"upload" | "download" | null>(null);
  const configured = backupConfigured(backupConfig);

  const upload = async () => {
    setBusy("upload");
    const result = await pageBackup.runBackup({ force: true });
    setBusy(null);
    reread();
    say(backupRunMessage(result, pageBackupState.read().successCount));
  };
  const download = async () => {
    setBusy("download");
    try {
      const file = await saveExportFile(await pageBackup.downloadLatestBackup(), "lanxi-backup");
      say(file === undefined ? "已取消下载备份" : `已保存最新备份 ${file}，可用「导入」恢复`);
    } catch (error) {
      say(`下载备份失败：${error instanceof Error ? error.message : String(error)}`);
    } finally {
      setBusy(null);
    }
  };

  return (
    <section class="settings-section" aria-labelledby="settings-backup">
      <h2 id="settings-backup">备份</h2>
      <div class="settings-card">
        <SettingsRow label="自动备份">{backupStatusText(state, backupConfig)}</SettingsRow>
        <SettingsRow label="立即备份">
          <SettingsLink onPress={upload} disabled={!configured || busy === "upload"}>
            {busy === "upload" ? "备份中…" : "备份一次"}
          </SettingsLink>
        </SettingsRow>
        <SettingsRow label="下载最新备份">
          {!configured || state.lastSuccessAt !== null ? (
            // Without backup settings there is nothing to download, and the button says so by being off.
            <SettingsLink onPress={download} disabled={!configured || busy === "download"}>
              {busy === "download" ? "下载中…" : "存成文件"}
            </SettingsLink>
          ) : (
            "还没有"
          )}
        </SettingsRow>
      </div>
      <p class="settings-note">
        {demo ? "演示模式不会自动上传（避免每个访客都建一份）；可点「备份一次」手动验证。正式交付版每 7 天自动备份。" : "每 7 天自动备份一次。"}
        每个版本的 PC 与 App 备份分别保留最近 30 份；<strong>明文 JSON，不加密</strong>。恢复：下载最新备份 → 导入。
      </p>
      {configured && state.lastError !== null && (
        <p class="settings-note is-failure" title={state.lastError}>
          上次失败：{BACKUP_FAILED}
        </p>
      )}
      {!configured && <p class="settings-note">当前构建未配置备份口令（本地开发）；线上构建会启用。</p>}
    </section>
  );
}
