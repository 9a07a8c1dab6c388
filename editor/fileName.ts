// Server file names and the names the page suggests for new and imported files.

const fileNameRule = /^[A-Za-z0-9_-]{1,64}$/;
const outsideRule = /[^A-Za-z0-9_-]/u;

export const fileNameRuleMessage = "文件名只能用字母、数字、下划线、短横线";

/**
 * The server's file-name rule: 1–64 of ASCII letters, digits, "_" and "-".
 * @example isFileName("notes_2026-10") === true; isFileName("笔记") === false
 */
export function isFileName(name: string): boolean {
  return fileNameRule.test(name);
}

/**
 * Today's UTC date as YYYY-MM-DD.
 * @example utcDate(new Date("2026-10-24T23:30:00Z")) === "2026-10-24"
 */
export function utcDate(now: Date): string {
  return now.toISOString().slice(0, 10);
}

/**
 * The suggestion for a new file. ASCII, so that it passes the file-name rule as offered.
 * @example suggestNewFileName(new Date("2026-10-24T08:00:00Z")) === "untitled-2026-10-24"
 */
export function suggestNewFileName(now: Date): string {
  return `untitled-${utcDate(now)}`;
}

/**
 * The suggestion for an imported file: its name without ".json", every character outside
 * the rule made "-", at most 64 characters; "import-{date}" when nothing is left.
 * @example suggestImportName("我的 笔记.JSON", now) === "-----"
 * @example suggestImportName(".json", new Date("2026-10-24T08:00:00Z")) === "import-2026-10-24"
 */
export function suggestImportName(fileName: string, now: Date): string {
  const stem = fileName.replace(/\.json$/i, "");
  const safe = Array.from(stem, (character) => (outsideRule.test(character) ? "-" : character))
    .slice(0, 64)
    .join("");
  return safe === "" ? `import-${utcDate(now)}` : safe;
}
