import type { PublicKnowledgeBase } from "./knowledgeBase";
import { publicKnowledgeBase } from "./knowledgeBase";
import { knowledgeBaseChecksum } from "./knowledgeBaseChecksum.js";

/** The outcome of comparing the content with its stored checksum. */
export type KbVerifyState = "ok" | "mismatch" | "unverifiable";

/**
 * The settings page's integrity row text while the verification is still running.
 *
 * @example
 *   const [label, setLabel] = useState(kbVerifyPendingLabel);
 */
export const kbVerifyPendingLabel = "校验中…";

/**
 * The settings page's integrity row text for each outcome.
 *
 * @example
 *   kbVerifyLabels[await verifyKnowledgeBase()]; // "正常（内容与清单一致）"
 */
export const kbVerifyLabels: Readonly<Record<KbVerifyState, string>> = {
  ok: "正常（内容与清单一致）",
  mismatch: "不一致，请重新安装",
  unverifiable: "当前环境无法校验",
};

/**
 * The settings page's row text for the built-in data set.
 *
 * @example
 *   knowledgeBaseLabel(publicKnowledgeBase); // "第 1 版 · 九宫八卦公共知识库"
 */
export function knowledgeBaseLabel(kb: PublicKnowledgeBase): string {
  return `第 ${kb.kb_version} 版 · ${kb.kb_name}`;
}

function hasDigestFacility(): boolean {
  return typeof globalThis.crypto?.subtle?.digest === "function";
}

function normalised(checksum: string): string {
  return checksum.trim().toLowerCase();
}

async function computeState(kb: PublicKnowledgeBase): Promise<KbVerifyState> {
  if (!hasDigestFacility()) return "unverifiable";
  try {
    const actual = await knowledgeBaseChecksum(kb.content);
    return normalised(actual) === normalised(kb.checksum) ? "ok" : "mismatch";
  } catch {
    // A failure while computing says nothing about the data, only about this environment.
    return "unverifiable";
  }
}

/**
 * A verifier for one data set. Its first outcome, whichever of the three it is, is kept
 * for the verifier's lifetime; calls made while the first is still computing share it.
 *
 * @example
 *   const verify = createKnowledgeBaseVerifier(publicKnowledgeBase);
 *   await verify(); // "ok" (later calls answer the same without hashing again)
 */
export function createKnowledgeBaseVerifier(kb: PublicKnowledgeBase): () => Promise<KbVerifyState> {
  let outcome: Promise<KbVerifyState> | undefined;
  return () => (outcome ??= computeState(kb));
}

/**
 * Checks the shipped data set against its stored checksum, lazily and once per process.
 * Gives "unverifiable" where the platform has no SHA-256 (e.g. an insecure context);
 * a mismatch is reported, never thrown.
 *
 * @example
 *   await verifyKnowledgeBase(); // "ok"
 */
export const verifyKnowledgeBase = createKnowledgeBaseVerifier(publicKnowledgeBase);
