// Checks that every path a document names in backticks is in the tree, so that a map
// of the folders cannot drift from them:   node tools/doc-paths.mjs docs/architecture.md
import { execFileSync } from "node:child_process";
import { readFileSync } from "node:fs";

/**
 * The paths named in backticks (those with a "/" in them) that match no file or folder
 * of the tree. A path may be given from any folder down: `ui/` names interface/kb/ui.
 *
 * @example
 *   missingPaths("see `host/store/` and `nowhere/`", ["host/store/store.cpp"]); // ["nowhere/"]
 */
export function missingPaths(markdown, files) {
  const known = new Set();
  for (const file of files) {
    const parts = file.split("/");
    for (let end = 1; end <= parts.length; end += 1) {
      for (let start = 0; start < end; start += 1) {
        const path = parts.slice(start, end).join("/");
        known.add(end < parts.length ? `${path}/` : path);
      }
    }
  }
  const named = [...markdown.matchAll(/`([^`\s*]+\/[^`\s*]*)`/g)].map((match) => match[1]);
  return [...new Set(named)].filter((path) => !known.has(path));
}

if (import.meta.url === `file://${process.argv[1]}`) {
  const files = execFileSync("git", ["ls-files", "--cached", "--others", "--exclude-standard"], { encoding: "utf8" }).split("\n").filter(Boolean);
  let failed = false;
  for (const document of process.argv.slice(2)) {
    const missing = missingPaths(readFileSync(document, "utf8"), files);
    for (const path of missing) console.error(`${document}：提到的 ${path} 在代码树里不存在`);
    failed ||= missing.length > 0;
    if (!missing.length) console.log(`${document}：提到的路径都在`);
  }
  process.exit(failed ? 1 : 0);
}
