import { describe, expect, it } from "vitest";
import { BACKUP_LABEL, STORE_LABEL, parseStoreDocument } from "./storeDocument";

const NOW = "2026-03-05T08:00:00.000Z";

describe("parseStoreDocument", () => {
  it.each([
    ["not JSON", "{", STORE_LABEL, "桌面数据文件 不是有效的 JSON"],
    ["an empty text", "", BACKUP_LABEL, "桌面数据备份 不是有效的 JSON"],
    ["null", "null", STORE_LABEL, "桌面数据文件 不是澄川札记的桌面数据文件"],
    ["an array", "[]", STORE_LABEL, "桌面数据文件 不是澄川札记的桌面数据文件"],
    ["another format", '{"format":"lanxi-kb","version":1,"records":[],"tags":[]}', STORE_LABEL, "桌面数据文件 不是澄川札记的桌面数据文件"],
    ["a version given as text", '{"format":"lanxi-store","version":"1","records":[],"tags":[]}', STORE_LABEL, "桌面数据文件 不是澄川札记的桌面数据文件"],
    ["tags missing", '{"format":"lanxi-store","version":1,"records":[]}', BACKUP_LABEL, "桌面数据备份 不是澄川札记的桌面数据文件"],
  ])("refuses %s", (_name, text, label, message) => {
    expect(() => parseStoreDocument(text, label, NOW)).toThrow(message);
  });

  it("takes records and tags as they are, drops other members and defaults updated_at to now", () => {
    const text = '{"extra":true,"format":"lanxi-store","version":1,"records":[{"odd":1}],"tags":[2]}';
    expect(parseStoreDocument(text, STORE_LABEL, NOW)).toEqual({
      format: "lanxi-store",
      version: 1,
      records: [{ odd: 1 }],
      tags: [2],
      updated_at: NOW,
    });
    const stamped = '{"format":"lanxi-store","version":1,"records":[],"tags":[],"updated_at":"2026-01-01T00:00:00.000Z"}';
    expect(parseStoreDocument(stamped, STORE_LABEL, NOW).updated_at).toBe("2026-01-01T00:00:00.000Z");
  });

  it("reads a file that an editor saved with a byte-order mark", () => {
    const text = '\uFEFF{"format":"lanxi-store","version":1,"records":[{"id":"rec.1"}],"tags":[]}';
    expect(parseStoreDocument(text, STORE_LABEL, NOW).records).toEqual([{ id: "rec.1" }]);
  });
});
