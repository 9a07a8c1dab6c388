import { mkdirSync, mkdtempSync, readFileSync, writeFileSync } from "node:fs";
import { tmpdir } from "node:os";
import { join, resolve } from "node:path";
import Ajv from "ajv";
import { afterAll, beforeAll, describe, expect, test } from "vitest";
import { storedRecord } from "../fixtures/records";
import { bundleModule } from "./bundle";
import { clickButton, textsOf, waitForText } from "./pageScripts";
import { type HostSession, startHost } from "./webdriver";

const repository = resolve(import.meta.dirname, "../..");
const schema: object = JSON.parse(readFileSync(join(repository, "docs/lanxi-kb-v1.schema.json"), "utf8"));

/** A data home whose store already holds a small notebook: two live records, a tombstone, one tag. */
function seededDataHome(): string {
  const dataHome = mkdtempSync(join(tmpdir(), "lanxi-exchange-home-"));
  const folder = join(dataHome, "com.chengchuan.mingjian");
  mkdirSync(folder, { recursive: true });
  const records = [
    storedRecord({ id: "rec.desk-1", content: "桌面导出一", shu: 7, source: "香术特码 07", tag_ids: ["tag.1"], occurred_at: "2026-10-24T12:00:00.000Z" }),
    storedRecord({ id: "rec.desk-2", content: "桌面导出二", shu: 18, source: "香术特码 07", gua_ids: ["ba.qian"] }),
    storedRecord({ id: "rec.desk-3", content: "已删除的", shu: 3, deleted_at: "2026-11-01T00:00:00.000Z" }),
  ];
  const tags = [{ id: "tag.1", name: "白鹭", color: null, created_at: "2026-01-01T00:00:00.000Z" }];
  const document = { format: "lanxi-store", version: 1, records, tags, updated_at: "2026-11-01T00:00:00.000Z" };
  writeFileSync(join(folder, "store.json"), JSON.stringify(document));
  return dataHome;
}

/** Waits in the page until the wizard shows the step with this title; answers whether it did. */
const waitForStep = `const [title, done] = arguments;
  const started = Date.now();
  const look = () => {
    if (document.querySelector(".import-step-title")?.textContent === title) return done(true);
    if (Date.now() - started > 15000) return done(false);
    setTimeout(look, 50);
  };
  look();`;

describe("export and import on the desktop", () => {
  let host: HostSession;
  let script: string;
  /** The number of record entries the export wrote, and the wizard's texts for the predictions it wrote. */
  let exported = 0;
  let predictionsPart = { summary: "", button: "" };
  let predictions = 0;
  const chosenPath = join(mkdtempSync(join(tmpdir(), "lanxi-exchange-files-")), "导出 的 文件.json");

  beforeAll(async () => {
    script = await bundleModule("interface/exchange/ui/exportFile.ts", "lanxiExchange");
    host = await startHost({ dataHome: seededDataHome(), env: { LANXI_TEST_DIALOG_PATH: chosenPath } });
  });
  afterAll(async () => {
    await host?.close();
  });

  test("the export goes through the host's save dialog and write_text_file into the chosen file", async () => {
    // Start-up (with its seeding of the built-in records) has finished once the frame is up.
    expect(await host.run(waitForText, ".pc-workspace")).not.toBeNull();
    const outcome = await host.run<{ file?: string; count?: number; error?: string }>(
      `const done = arguments[0];
       ${script}
       lanxiExchange.exportNotebook().then((outcome) => done(outcome ?? {}), (error) => done({ error: String(error && error.message) }));`,
    );
    expect(outcome.error).toBeUndefined();
    expect(outcome.file).toBe("导出 的 文件.json");
    exported = outcome.count ?? 0;

    const text = readFileSync(chosenPath, "utf8");
    const document = JSON.parse(text);
    expect(text).toBe(`${JSON.stringify(document, null, 2)}`);
    expect(new Ajv().validate(schema, document)).toBe(true);
    expect(document.sources).toContainEqual({ id: expect.stringMatching(/^src\.\d{3,}$/), text: "香术特码 07" });
    expect(document.records).toHaveLength(exported);
    // Start-up may have seeded predictions of its own.
    predictions = document.predictions?.length ?? 0;
    if (predictions > 0) predictionsPart = { summary: `，推算 ${predictions} 组`, button: `、${predictions} 组推算` };
    expect(document.records.filter((entry: { id: string }) => entry.id.startsWith("rec.desk-"))).toEqual([
      { id: "rec.desk-1", content: "桌面导出一", source_id: expect.any(String), shu: 7, tags: ["白鹭"], symbols: [], guas: [], date: "2026-10-24" },
      { id: "rec.desk-2", content: "桌面导出二", source_id: expect.any(String), shu: 18, tags: [], symbols: [], guas: ["乾"] },
      { id: "rec.desk-3", content: "已删除的", shu: 3, tags: [], symbols: [], guas: [], deleted_at: "2026-11-01T00:00:00.000Z" },
    ]);
  });

  test("the wizard's button reads the same file back through the host's open dialog, and merging it back adds nothing", async () => {
    await host.run(`const done = arguments[0]; location.hash = "#/import"; done(null);`);
    expect(await host.run(waitForText, ".import-drop h3")).toBe("选择文件");
    expect(await host.run(clickButton, "选择 JSON 文件")).toBe(true);
    expect(await host.run(waitForStep, "检查结果")).toBe(true);
    expect(await host.run(waitForText, ".import-subtitle")).toBe("导出 的 文件.json");
    expect(await host.run(waitForText, ".import-summary")).toBe(`共 ${exported} 条${predictionsPart.summary}，全部可用。`);

    expect(await host.run(clickButton, `导入 ${exported} 条记录${predictionsPart.button}`)).toBe(true);
    expect(await host.run(waitForStep, "导入完成")).toBe(true);
    // Everything came from this notebook as it is stored, the seeded built-in records and predictions included.
    const unchanged = `新增 0 条 · 更新 0 条 · 未变 ${exported} 条 · 保留原有 ${exported} 条（导入后共 ${exported} 条）。`;
    expect(await host.run(waitForText, ".import-summary")).toBe(unchanged);
    const predictionsNote = predictions > 0 ? [`推算：新增 0 组、更新 0 组、未变 ${predictions} 组。`] : [];
    expect(await host.run(textsOf, ".import-note")).toEqual([...predictionsNote, "已删除的记录（墓碑）也一起导入了，避免旧备份把它们复活。"]);

    expect(await host.run(clickButton, "再导一份")).toBe(true);
    expect(await host.run(waitForStep, "导入记录")).toBe(true);
    expect(await host.run(clickButton, "选择 JSON 文件")).toBe(true);
    expect(await host.run(waitForStep, "检查结果")).toBe(true);
    expect(await host.run(clickButton, `导入 ${exported} 条记录${predictionsPart.button}`)).toBe(true);
    expect(await host.run(waitForStep, "导入完成")).toBe(true);
    expect(await host.run(waitForText, ".import-summary")).toBe(unchanged);
    expect(await host.run(textsOf, ".import-note")).toEqual([...predictionsNote, "已删除的记录（墓碑）也一起导入了，避免旧备份把它们复活。"]);
  });
});

describe("a file the host cannot read", () => {
  let host: HostSession;
  beforeAll(async () => {
    const missing = join(mkdtempSync(join(tmpdir(), "lanxi-exchange-missing-")), "不存在.json");
    host = await startHost({ env: { LANXI_TEST_DIALOG_PATH: missing } });
  });
  afterAll(async () => {
    await host?.close();
  });

  test("shows the host's read failure once in an alert and stays on the first step", async () => {
    await host.run(`const done = arguments[0]; location.hash = "#/import"; done(null);`);
    expect(await host.run(waitForStep, "导入记录")).toBe(true);
    expect(await host.run(clickButton, "选择 JSON 文件")).toBe(true);
    expect(await host.run(waitForText, "[role=alertdialog] .dialog-message")).toBe("读取文件失败：No such file or directory");
    expect(await host.run(clickButton, "知道了")).toBe(true);
    expect(await host.run(waitForStep, "导入记录")).toBe(true);
  });
});
