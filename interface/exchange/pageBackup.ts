import { AppInfo } from "../data/appInfo";
import { pageHttp } from "../platform/httpClient";
import { mobileShell } from "../platform/mobileShell";
import { createBackupClient, type BackupConfig } from "./backupClient";
import { backupStateStore } from "./backupState";
import { buildExportDocument } from "./exportDocument";

/** The window event after every upload that started and ended. */
export const BACKUP_EVENT = "lanxi:backup";

/** This build's backup settings; a page served without the build's settings (a test harness) has none. */
export const backupConfig: BackupConfig = {
  ...(typeof __LANXI_BACKUP__ === "undefined" ? { baseUrl: "", token: "" } : __LANXI_BACKUP__),
  version: AppInfo.version,
  demo: AppInfo.demo,
};

/** This page's backup state (per application version). */
export const pageBackupState = backupStateStore(AppInfo.version);

const randomBytes = typeof globalThis.crypto?.getRandomValues === "function" ? () => globalThis.crypto.getRandomValues(new Uint8Array(16)) : null;

/**
 * The backup client of this page: the host's HTTP client inside the desktop host, else
 * `fetch`; "app" inside the mobile shell, else "pc".
 *
 * @example
 *   await pageBackup.runBackup({ force: true });
 */
export const pageBackup = createBackupClient({
  config: backupConfig,
  send: (request) => pageHttp()(request),
  state: pageBackupState,
  platform: () => (mobileShell().isNative() ? "app" : "pc"),
  online: () => globalThis.navigator?.onLine !== false,
  exportDocument: buildExportDocument,
  announce: () => globalThis.dispatchEvent?.(new Event(BACKUP_EVENT)),
  randomBytes,
  wait: (milliseconds) => new Promise((resolve) => setTimeout(resolve, milliseconds)),
  setTimer: (action, milliseconds) => {
    const timer = setTimeout(action, milliseconds);
    return () => clearTimeout(timer);
  },
  now: () => new Date(),
});
