// Stores the "sha256:" checksum of the public knowledge base's content in its header.
//
//   node tools/kb-checksum.mjs           refresh the checksum in interface/kb/public-kb.json
//   node tools/kb-checksum.mjs --check   only report whether the stored checksum is current (exit 1 if not)
//   node tools/kb-checksum.mjs [--check] FILE   the same for another copy of the data set
//
// Only the checksum's text is replaced, so the file keeps its layout of one entry per line.
import { readFile, writeFile } from "node:fs/promises";
import { URL, fileURLToPath } from "node:url";
import process from "node:process";
import { knowledgeBaseChecksum } from "../interface/kb/knowledgeBaseChecksum.js";

const defaultFile = fileURLToPath(new URL("../interface/kb/public-kb.json", import.meta.url));
const checksumMember = /("checksum"\s*:\s*)"[^"]*"/;

async function main(args) {
  const checkOnly = args.includes("--check");
  const file = args.find((arg) => arg !== "--check") ?? defaultFile;
  const text = await readFile(file, "utf8");
  const kb = JSON.parse(text);
  const checksum = await knowledgeBaseChecksum(kb.content);
  if (kb.checksum === checksum) {
    process.stdout.write(`${file}: ${checksum}（已是最新）\n`);
    return 0;
  }
  if (checkOnly) {
    process.stderr.write(`${file}: 校验和已过期：记录为 ${kb.checksum}，实际 ${checksum}\n`);
    return 1;
  }
  // The header precedes the content, so the first "checksum" member is the header's.
  const updated = text.replace(checksumMember, (_match, prefix) => `${prefix}"${checksum}"`);
  if (JSON.parse(updated).checksum !== checksum) {
    process.stderr.write(`${file}: 找不到头部的 checksum 成员\n`);
    return 1;
  }
  await writeFile(file, updated);
  process.stdout.write(`${file}: ${checksum}\n`);
  return 0;
}

process.exitCode = await main(process.argv.slice(2));
