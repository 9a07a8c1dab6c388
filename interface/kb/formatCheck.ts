import type { PublicKnowledgeBase } from "./knowledgeBase";

const expectedFormat = "jiugong-public-kb";
const minimumSymbols = 80;

/**
 * The start-up self-check of the shipped data set: the format tag, the palace and gua
 * counts, enough symbols and a checksum in "sha256:" form, in that order. Throws an
 * error with the first failure's message; the interface must not start past it.
 *
 * @example
 *   checkKnowledgeBaseFormat(publicKnowledgeBase); // returns nothing
 *   checkKnowledgeBaseFormat({ ...publicKnowledgeBase, kb_format: "x" });
 *   // throws "公共知识库格式不符：期望 jiugong-public-kb，实际 x"
 */
export function checkKnowledgeBaseFormat(kb: PublicKnowledgeBase): void {
  if (kb.kb_format !== expectedFormat) {
    throw new Error(`公共知识库格式不符：期望 ${expectedFormat}，实际 ${kb.kb_format}`);
  }
  checkSectionSize("palace", kb.content.palace.length, 9);
  checkSectionSize("gua", kb.content.gua.length, 72);
  if (kb.content.symbol.length < minimumSymbols) {
    throw new Error(`公共知识库象库应 ≥ ${minimumSymbols} 条，实际 ${kb.content.symbol.length}`);
  }
  if (typeof kb.checksum !== "string" || !kb.checksum.startsWith("sha256:")) {
    throw new Error("公共知识库缺少校验和");
  }
}

function checkSectionSize(section: string, actual: number, expected: number): void {
  if (actual !== expected) throw new Error(`公共知识库 ${section} 应为 ${expected} 条，实际 ${actual}`);
}
