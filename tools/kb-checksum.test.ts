import { afterEach, beforeEach, describe, expect, it } from "vitest";
import { spawnSync } from "node:child_process";
import { mkdtempSync, readFileSync, rmSync, writeFileSync } from "node:fs";
import { tmpdir } from "node:os";
import { join } from "node:path";
import { fileURLToPath } from "node:url";
import type { PublicKnowledgeBase } from "../interface/kb/knowledgeBase";
import { knowledgeBaseChecksum } from "../interface/kb/knowledgeBaseChecksum.js";

const tool = fileURLToPath(new URL("./kb-checksum.mjs", import.meta.url));
const shipped = readFileSync(new URL("../interface/kb/public-kb.json", import.meta.url), "utf8");
const stored = (JSON.parse(shipped) as { checksum: string }).checksum;
const stale = `sha256:${"0".repeat(64)}`;

let directory = "";
let file = "";

beforeEach(() => {
  directory = mkdtempSync(join(tmpdir(), "kb-checksum-"));
  file = join(directory, "public-kb.json");
});

afterEach(() => {
  rmSync(directory, { recursive: true, force: true });
});

function run(...args: string[]) {
  return spawnSync(process.execPath, [tool, ...args], { encoding: "utf8" });
}

describe("kb-checksum", () => {
  it("replaces a stale checksum and leaves every other byte alone", () => {
    writeFileSync(file, shipped.replace(stored, stale));
    expect(run(file).status).toBe(0);
    expect(readFileSync(file, "utf8")).toBe(shipped);
  });

  it("recomputes after a content change", async () => {
    writeFileSync(file, shipped.replace("刚健、运行不息", "刚健不息"));
    expect(run(file).status).toBe(0);
    const updated = JSON.parse(readFileSync(file, "utf8")) as PublicKnowledgeBase;
    expect(updated.checksum).not.toBe(stored);
    expect(updated.checksum).toBe(await knowledgeBaseChecksum(updated.content));
  });

  it("only reports in check mode", () => {
    writeFileSync(file, shipped.replace(stored, stale));
    const result = run("--check", file);
    expect(result.status).toBe(1);
    expect(result.stderr).toContain("校验和已过期");
    expect(readFileSync(file, "utf8")).toContain(stale);

    writeFileSync(file, shipped);
    expect(run("--check", file).status).toBe(0);
  });
});
