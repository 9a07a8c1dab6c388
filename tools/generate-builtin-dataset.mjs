// Writes the built-in dataset (interface/builtin/builtinDataset.json) from its
// deterministic generator, one source and one record per line.
//
//   node tools/generate-builtin-dataset.mjs           regenerate the file
//   node tools/generate-builtin-dataset.mjs --check   only report whether the file is current (exit 1 if not)
//
// The generator is TypeScript; Vite's module runner loads it, so no build step is needed.
import { readFile, writeFile } from "node:fs/promises";
import { URL, fileURLToPath } from "node:url";
import process from "node:process";
import { runnerImport } from "vite";

const outputFile = fileURLToPath(new URL("../interface/builtin/builtinDataset.json", import.meta.url));
const generatorFile = fileURLToPath(new URL("../interface/builtin/datasetGenerator.ts", import.meta.url));

/** Compact JSON with each member of the top-level object, each source and each list entry on a line of its own. */
export function datasetText(dataset) {
  const line = (value) => JSON.stringify(value);
  const sources = Object.entries(dataset.sources).map(([id, text]) => `    ${line(id)}: ${line(text)}`);
  const list = (items) => items.map((item) => `    ${line(item)}`).join(",\n");
  return [
    "{",
    `  "recordsStamp": ${line(dataset.recordsStamp)},`,
    `  "sources": {\n${sources.join(",\n")}\n  },`,
    `  "records": [\n${list(dataset.records)}\n  ],`,
    `  "predictions": [\n${list(dataset.predictions)}\n  ],`,
    `  "predictionsStamp": ${line(dataset.predictionsStamp)}`,
    "}",
    "",
  ].join("\n");
}

async function main(args) {
  const { module } = await runnerImport(generatorFile, { configFile: false, logLevel: "silent" });
  const text = datasetText(module.generateBuiltinDataset());
  if (JSON.stringify(JSON.parse(text)) !== JSON.stringify(module.generateBuiltinDataset())) {
    process.stderr.write("生成的文本与数据集不一致\n");
    return 1;
  }
  const current = await readFile(outputFile, "utf8").catch(() => "");
  if (current === text) {
    process.stdout.write(`${outputFile}: 已是最新\n`);
    return 0;
  }
  if (args.includes("--check")) {
    process.stderr.write(`${outputFile}: 与生成器的输出不同，请运行 node tools/generate-builtin-dataset.mjs\n`);
    return 1;
  }
  await writeFile(outputFile, text);
  const dataset = JSON.parse(text);
  process.stdout.write(`${outputFile}: ${dataset.records.length} 条记录，${Object.keys(dataset.sources).length} 个来源\n`);
  return 0;
}

process.exitCode = await main(process.argv.slice(2));
