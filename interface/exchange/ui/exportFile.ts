import { hostBridge } from "../../platform/hostBridge";
import { mobileShell } from "../../platform/mobileShell";
import { webShareSheet } from "../../platform/webShare";
import type { ExchangeFile } from "../exchangeFile";
import { buildExportDocument } from "../exportDocument";
import { saveExchangeFile, type ExportTargets } from "../fileAccess";

/** How long a download's object stays alive after the download started. */
const DOWNLOAD_RELEASE_MS = 1000;

/** Starts a browser download of a JSON text and releases its object a second later. */
function download(name: string, text: string): void {
  const url = URL.createObjectURL(new Blob([text], { type: "application/json" }));
  const link = document.createElement("a");
  link.href = url;
  link.download = name;
  link.style.display = "none";
  document.body.append(link);
  link.click();
  link.remove();
  window.setTimeout(() => URL.revokeObjectURL(url), DOWNLOAD_RELEASE_MS);
}

/** This page's export targets: the host when there is one, the mobile shell, the browser's share sheet or its download. */
function pageTargets(): ExportTargets {
  return { host: hostBridge(), shell: mobileShell(), sheet: webShareSheet(), download };
}

/**
 * Saves an exchange file on this page (host dialog, mobile or browser share sheet, or download)
 * under "{prefix}-{YYYYMMDD}-{HHMM}.json"; answers the file name, or nothing when the
 * user cancelled. Failures are raised.
 *
 * @example
 *   await saveExportFile(document, "lanxi-backup"); // "lanxi-backup-20261206-0930.json"
 */
export function saveExportFile(document: ExchangeFile, prefix: string): Promise<string | undefined> {
  return saveExchangeFile(document, prefix, pageTargets());
}

/** A finished export: the file name and the number of record entries, tombstones included. */
export interface ExportOutcome {
  file: string;
  count: number;
}

/**
 * The export that the settings page and the desktop workspace offer: the whole
 * notebook saved under the prefix "lanxi". Answers nothing when the user cancelled;
 * failures are raised, for the page to show as "导出失败：{message}".
 *
 * @example
 *   const outcome = await exportNotebook();
 *   message = outcome ? `已导出 ${outcome.file}（${outcome.count} 条，含已删除的）` : "已取消导出";
 */
export async function exportNotebook(prefix = "lanxi"): Promise<ExportOutcome | undefined> {
  const document = await buildExportDocument();
  const file = await saveExportFile(document, prefix);
  return file === undefined ? undefined : { file, count: document.records.length };
}
