import type { KnowledgeBaseContent } from "./knowledgeBase";

/**
 * The checksum of the knowledge base's content: "sha256:" and the SHA-256 digest of the
 * content's canonical JSON, encoded as UTF-8, in 64 lowercase hexadecimal digits.
 * Uses Web Crypto (`globalThis.crypto.subtle`) and fails where the platform has none.
 *
 * @example
 *   await knowledgeBaseChecksum(publicKnowledgeBase.content); // "sha256:3f0c…" (64 hex digits)
 */
export function knowledgeBaseChecksum(content: KnowledgeBaseContent): Promise<string>;
