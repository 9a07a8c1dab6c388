// Plain ES module (typed by knowledgeBaseChecksum.d.ts), shared with the build tool in
// tools/ that stores the checksum in the data set's header.
import { canonicalJson } from "./canonicalJson.js";

/**
 * The checksum of the knowledge base's content: "sha256:" and the SHA-256 digest of the
 * content's canonical JSON, encoded as UTF-8, in 64 lowercase hexadecimal digits.
 * Uses Web Crypto (`globalThis.crypto.subtle`) and fails where the platform has none.
 *
 * @example
 *   await knowledgeBaseChecksum(publicKnowledgeBase.content); // "sha256:3f0c…" (64 hex digits)
 */
export async function knowledgeBaseChecksum(content) {
  const bytes = new globalThis.TextEncoder().encode(canonicalJson(content));
  const digest = new Uint8Array(await globalThis.crypto.subtle.digest("SHA-256", bytes));
  return `sha256:${Array.from(digest, (byte) => byte.toString(16).padStart(2, "0")).join("")}`;
}
