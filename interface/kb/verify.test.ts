import { afterEach, describe, expect, it, vi } from "vitest";
import type { PublicKnowledgeBase } from "./knowledgeBase";
import { publicKnowledgeBase } from "./knowledgeBase";
import { createKnowledgeBaseVerifier, kbVerifyLabels, knowledgeBaseLabel, verifyKnowledgeBase } from "./verify";

const shipped = publicKnowledgeBase;
const withoutDigest = () => vi.stubGlobal("crypto", undefined);

afterEach(() => {
  vi.unstubAllGlobals();
});

function verifyOnce(kb: PublicKnowledgeBase) {
  return createKnowledgeBaseVerifier(kb)();
}

describe("verifyKnowledgeBase", () => {
  it("verifies the shipped data set and keeps the result", async () => {
    expect(await verifyKnowledgeBase()).toBe("ok");
    withoutDigest();
    expect(await verifyKnowledgeBase()).toBe("ok");
  });

  it.each([
    ["upper-case digest", shipped.checksum.toUpperCase()],
    ["surrounding spaces", `  ${shipped.checksum}\n`],
  ])("accepts a checksum stored with %s", async (_case, checksum) => {
    expect(await verifyOnce({ ...shipped, checksum })).toBe("ok");
  });

  it("ignores header members other than the checksum", async () => {
    expect(await verifyOnce({ ...shipped, kb_name: "别的名字", released_at: "1999-01-01", counts: { ...shipped.counts, gua: 0 } })).toBe("ok");
  });

  it.each([
    ["a symbol's brief", { symbol: shipped.content.symbol.map((entry, index) => (index === 40 ? { ...entry, brief: `${entry.brief}。` } : entry)) }],
    ["an alias weight", { alias: shipped.content.alias.map((entry, index) => (index === 0 ? { ...entry, weight: 1.2 } : entry)) }],
    ["the order of the palaces", { palace: [...shipped.content.palace].reverse() }],
    ["a link left out", { symbol_gua: shipped.content.symbol_gua.slice(1) }],
  ])("reports a mismatch when content changes: %s", async (_case, sections) => {
    expect(await verifyOnce({ ...shipped, content: { ...shipped.content, ...sections } })).toBe("mismatch");
  });

  it("reports a checksum of other content as a mismatch", async () => {
    expect(await verifyOnce({ ...shipped, checksum: `sha256:${"0".repeat(64)}` })).toBe("mismatch");
  });

  it.each([
    ["no crypto at all", () => vi.stubGlobal("crypto", undefined)],
    ["crypto without subtle (an insecure context)", () => vi.stubGlobal("crypto", {})],
    ["a digest that fails", () => vi.stubGlobal("crypto", { subtle: { digest: () => Promise.reject(new Error("busy")) } })],
  ])("is unverifiable with %s, never a mismatch", async (_case, stub) => {
    stub();
    expect(await verifyOnce({ ...shipped, checksum: `sha256:${"0".repeat(64)}` })).toBe("unverifiable");
  });

  it("is unverifiable when the content cannot be written canonically", async () => {
    const palace = shipped.content.palace.map((entry) => ({ ...entry, id: Number.NaN }));
    expect(await verifyOnce({ ...shipped, content: { ...shipped.content, palace } })).toBe("unverifiable");
  });

  it("keeps its first outcome, even unverifiable, and hashes once for concurrent calls", async () => {
    withoutDigest();
    const verify = createKnowledgeBaseVerifier(shipped);
    expect(await verify()).toBe("unverifiable");
    vi.unstubAllGlobals();
    expect(await verify()).toBe("unverifiable");

    const digest = vi.spyOn(globalThis.crypto.subtle, "digest");
    const fresh = createKnowledgeBaseVerifier(shipped);
    expect(await Promise.all([fresh(), fresh()])).toEqual(["ok", "ok"]);
    expect(await fresh()).toBe("ok");
    expect(digest).toHaveBeenCalledTimes(1);
  });
});

describe("settings rows", () => {
  it("names the data set and its version", () => {
    expect(knowledgeBaseLabel(shipped)).toBe("第 1 版 · 九宫八卦公共知识库");
  });

  it("never shows an unverifiable environment as damaged data", () => {
    expect(kbVerifyLabels).toEqual({ ok: "正常（内容与清单一致）", mismatch: "不一致，请重新安装", unverifiable: "当前环境无法校验" });
  });
});
