import { describe, expect, test } from "vitest";
import { isFileName, suggestImportName, suggestNewFileName } from "./fileName";

const now = new Date("2026-10-24T23:59:00Z");

describe("the file-name rule", () => {
  test.each([
    ["notes_2026-10", true],
    ["a".repeat(64), true],
    ["a".repeat(65), false],
    ["", false],
    ["a b", false],
    ["笔记", false],
    ["../x", false],
    ["x.json", false],
  ])("%j → %s", (name, ok) => expect(isFileName(name)).toBe(ok));

  test("the suggested names pass it", () => {
    expect(suggestNewFileName(now)).toBe("untitled-2026-10-24");
    expect(isFileName(suggestNewFileName(now))).toBe(true);
    expect(isFileName(suggestImportName(".json", now))).toBe(true);
  });
});

describe("the name suggested for an import", () => {
  test.each([
    ["五个汉字呀.JSON", "-----"],
    ["my notes.json", "my-notes"],
    ["backup.json.json", "backup-json"],
    ["lanxi-20261024-0830.Json", "lanxi-20261024-0830"],
    ["😀.json", "-"],
    [".json", "import-2026-10-24"],
    ["", "import-2026-10-24"],
    [`${"b".repeat(70)}.json`, "b".repeat(64)],
  ])("%j → %j", (fileName, suggested) => expect(suggestImportName(fileName, now)).toBe(suggested));
});
