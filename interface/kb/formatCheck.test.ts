import { describe, expect, it, vi } from "vitest";
import type { PublicKnowledgeBase } from "./knowledgeBase";
import { publicKnowledgeBase } from "./knowledgeBase";
import { checkKnowledgeBaseFormat } from "./formatCheck";

const { content } = publicKnowledgeBase;
// The shipped symbols repeated or cut to any length.
const symbols = (count: number) =>
  Array.from({ length: Math.ceil(count / content.symbol.length) }, () => content.symbol)
    .flat()
    .slice(0, count);

function variant(header: Partial<PublicKnowledgeBase>, sections: Partial<PublicKnowledgeBase["content"]> = {}): PublicKnowledgeBase {
  return { ...publicKnowledgeBase, ...header, content: { ...content, ...sections } };
}

describe("checkKnowledgeBaseFormat", () => {
  it("accepts the shipped data set", () => {
    expect(() => checkKnowledgeBaseFormat(publicKnowledgeBase)).not.toThrow();
  });

  it.each([
    ["wrong format tag", variant({ kb_format: "lanxi-kb" }), "公共知识库格式不符：期望 jiugong-public-kb，实际 lanxi-kb"],
    ["8 palaces", variant({}, { palace: content.palace.slice(1) }), "公共知识库 palace 应为 9 条，实际 8"],
    ["71 gua entries", variant({}, { gua: content.gua.slice(1) }), "公共知识库 gua 应为 72 条，实际 71"],
    ["73 gua entries", variant({}, { gua: [...content.gua, ...content.gua.slice(0, 1)] }), "公共知识库 gua 应为 72 条，实际 73"],
    ["79 symbols", variant({}, { symbol: symbols(79) }), "公共知识库象库应 ≥ 80 条，实际 79"],
    ["a bare digest", variant({ checksum: "44bb4f" }), "公共知识库缺少校验和"],
    ["an empty checksum", variant({ checksum: "" }), "公共知识库缺少校验和"],
    // The first failure stops the check.
    ["bad tag before bad counts", variant({ kb_format: "" }, { palace: [] }), "公共知识库格式不符：期望 jiugong-public-kb，实际 "],
    ["palaces before gua", variant({}, { palace: [], gua: [] }), "公共知识库 palace 应为 9 条，实际 0"],
    ["counts before checksum", variant({ checksum: "" }, { symbol: [] }), "公共知识库象库应 ≥ 80 条，实际 0"],
  ])("stops start-up on %s", (_case, kb, message) => {
    expect(() => checkKnowledgeBaseFormat(kb)).toThrow(new Error(message));
  });

  it.each([
    ["exactly 80 symbols", variant({}, { symbol: symbols(80) })],
    ["95 symbols", variant({}, { symbol: symbols(95) })],
    [
      "other sections, version and counts unchecked",
      variant({ kb_version: 7, counts: { ...publicKnowledgeBase.counts, alias: 0 } }, { alias: [], symbol_gua: [] }),
    ],
  ])("accepts %s", (_case, kb) => {
    expect(() => checkKnowledgeBaseFormat(kb)).not.toThrow();
  });
});

describe("the shipped data set at start-up", () => {
  it("is checked as its module loads, so a damaged copy stops everything that imports it", async () => {
    vi.resetModules();
    vi.doMock("./public-kb.json", () => ({ default: { ...publicKnowledgeBase, kb_format: "lanxi-kb" } }));
    try {
      await expect(import("./lookups")).rejects.toThrow("公共知识库格式不符：期望 jiugong-public-kb，实际 lanxi-kb");
    } finally {
      vi.doUnmock("./public-kb.json");
      vi.resetModules();
    }
  });
});
