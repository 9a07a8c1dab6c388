import { bench, describe } from "vitest";
import { canonicalJson } from "../interface/kb/canonicalJson.js";
import { publicKnowledgeBase } from "../interface/kb/knowledgeBase";
import { knowledgeBaseChecksum } from "../interface/kb/knowledgeBaseChecksum.js";
import { createKnowledgeBaseVerifier } from "../interface/kb/verify";

const { content } = publicKnowledgeBase;

// The verification runs once per process, off the start-up path, over about 110,000 characters.
describe("knowledge base integrity", () => {
  bench("canonicalJson of the content", () => {
    canonicalJson(content);
  });
  bench("knowledgeBaseChecksum of the content", async () => {
    await knowledgeBaseChecksum(content);
  });
  bench("verifyKnowledgeBase, first call of a fresh verifier", async () => {
    await createKnowledgeBaseVerifier(publicKnowledgeBase)();
  });
});
