// The build's backup settings, one input for the interface and the desktop host: a JSON
// file {"baseUrl": "https://…/lanxip-backup", "token": "…"} named by LANXI_BACKUP_SETTINGS,
// else backup.local.json at the top of the checkout (git-ignored, never committed). No file
// means a build without backup. Vite compiles both values into the interface; CMake reads
// the base URL from the same file for the host's allow-list, so the two cannot disagree.
import { existsSync, readFileSync } from "node:fs";
import { resolve } from "node:path";

const root = resolve(import.meta.dirname, "..");

/** The settings file this build reads, whether or not it exists. */
export function backupSettingsPath() {
  return resolve(root, process.env.LANXI_BACKUP_SETTINGS ?? "backup.local.json");
}

/** The base URL and token of this build; empty texts when there is no settings file. */
export function readBackupSettings() {
  const path = backupSettingsPath();
  if (!existsSync(path)) return { baseUrl: "", token: "" };
  const settings = JSON.parse(readFileSync(path, "utf8"));
  const baseUrl = typeof settings.baseUrl === "string" ? settings.baseUrl : "";
  const token = typeof settings.token === "string" ? settings.token : "";
  if (baseUrl !== "" && !baseUrl.startsWith("https://")) throw new Error(`${path}：备份主地址必须使用 HTTPS`);
  return { baseUrl, token };
}
