import { hostBridge, invokeHost, type LanxiHost } from "../platform/hostBridge";
import type { MobileShell } from "../platform/mobileShell";
import type { ExchangeFile } from "./exchangeFile";

/** The one file-type filter of the host's dialogs. */
export const EXCHANGE_FILE_FILTERS = [{ name: "澄川札记 JSON", extensions: ["json"] }];

const SHARE_UNSUPPORTED = "系统不支持分享文件";

/** The mobile shell's file and share services, as the export uses them. */
export type ShareService = Pick<MobileShell, "isNative" | "writeCacheFile" | "canShare" | "share">;

/** Where an export can go on this page: the host, the mobile shell, or a browser download. */
export interface ExportTargets {
  host: LanxiHost | undefined;
  shell: ShareService;
  download(name: string, text: string): void;
}

const two = (value: number) => String(value).padStart(2, "0");

/**
 * The export's file name, from the local date and time.
 *
 * @example
 *   exportFileName("lanxi", new Date(2026, 11, 6, 9, 30)); // "lanxi-20261206-0930.json"
 */
export function exportFileName(prefix: string, now: Date = new Date()): string {
  const date = `${String(now.getFullYear()).padStart(4, "0")}${two(now.getMonth() + 1)}${two(now.getDate())}`;
  return `${prefix}-${date}-${two(now.getHours())}${two(now.getMinutes())}.json`;
}

/**
 * The last component of a path, split at "/" or "\\".
 *
 * @example
 *   fileNameOf("C:\\备份\\lanxi.json"); // "lanxi.json"
 */
function fileNameOf(path: string): string {
  return path.split(/[/\\]/).pop() ?? path;
}

/** The name of the file a URI points at, or nothing when it names none. */
function fileNameOfUri(uri: string): string | undefined {
  const last = fileNameOf(uri.split(/[?#]/)[0] ?? "");
  try {
    return decodeURIComponent(last) || undefined;
  } catch {
    return last || undefined;
  }
}

/** The file is written where the user chose, under the name the user may have changed: the answer names it. */
async function saveThroughHost(host: LanxiHost, name: string, text: string): Promise<string | undefined> {
  const path = await invokeHost(host, "dialog.save", { filters: EXCHANGE_FILE_FILTERS, defaultPath: name });
  if (typeof path !== "string" || path === "") return undefined;
  await invokeHost(host, "write_text_file", { path, text });
  return fileNameOf(path);
}

/** The file service may store the file under another name than the one asked for; its URI tells which. */
async function shareFromShell(shell: ShareService, name: string, text: string): Promise<string> {
  const url = await shell.writeCacheFile(name, text);
  if (!(await shell.canShare())) throw new Error(SHARE_UNSUPPORTED);
  await shell.share({ title: name, url, dialogTitle: "导出记录" });
  return fileNameOfUri(url) ?? name;
}

/**
 * Saves an exchange file, indented with two spaces, under "{prefix}-{YYYYMMDD}-{HHMM}.json":
 * through the host's save dialog and `write_text_file`, through the mobile shell's
 * cache file and share sheet, or as a browser download. Answers the name of the file
 * written (the one chosen in the save dialog, the one the shell's file service wrote,
 * the suggested one of a download), or nothing when the user cancelled the dialog;
 * every failure is raised.
 *
 * @example
 *   await saveExchangeFile(document, "lanxi", targets); // "lanxi-20261206-0930.json" in a browser
 *   await saveExchangeFile(document, "lanxi", hostTargets); // "mine.json" when saved as /home/me/mine.json
 */
export async function saveExchangeFile(document: ExchangeFile, prefix: string, targets: ExportTargets, now: Date = new Date()): Promise<string | undefined> {
  const name = exportFileName(prefix, now);
  const text = JSON.stringify(document, null, 2);
  if (targets.host) return saveThroughHost(targets.host, name, text);
  if (targets.shell.isNative()) return shareFromShell(targets.shell, name, text);
  targets.download(name, text);
  return name;
}

/** A file the user picked for an import. */
export interface PickedFile {
  path: string;
  name: string;
  text: string;
}

/**
 * Inside the desktop host: the host's open dialog for one JSON file, then its text.
 * A cancel, a multiple answer, or a page outside the host gives nothing; a failed
 * read is raised with the host's message.
 *
 * @example
 *   const picked = await pickImportFile(); // { path: "/home/me/lanxi.json", name: "lanxi.json", text: "{…}" }
 */
export async function pickImportFile(host: LanxiHost | undefined = hostBridge()): Promise<PickedFile | undefined> {
  if (!host) return undefined;
  const path = await invokeHost(host, "dialog.open", { filters: EXCHANGE_FILE_FILTERS, multiple: false });
  if (typeof path !== "string" || path === "") return undefined;
  const text = await invokeHost(host, "read_text_file", { path });
  return { path, name: fileNameOf(path), text: typeof text === "string" ? text : "" };
}
