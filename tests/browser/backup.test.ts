import { randomBytes } from "node:crypto";
import { mkdtempSync, readdirSync, readFileSync, rmSync, statSync, writeFileSync } from "node:fs";
import { createServer } from "node:net";
import { tmpdir } from "node:os";
import { join, resolve } from "node:path";
import { expect, test, type Page } from "@playwright/test";
import { build, preview, type PreviewServer } from "vite";
import { startLanxiServer, type LanxiServer } from "../fixtures/lanxiServer";
import { readRecordsInPage } from "./pageDatabase";
import { sharedFiles, standInShareSheet } from "./shareSheet";

const repository = resolve(import.meta.dirname, "../..");

function freePort(): Promise<number> {
  return new Promise((done, fail) => {
    const probe = createServer();
    probe.once("error", fail);
    probe.listen(0, "127.0.0.1", () => {
      const address = probe.address();
      probe.close(() => done(typeof address === "object" && address ? address.port : 0));
    });
  });
}

/** Every stored backup file under the server's data folder. */
function storedBackups(folder: string): string[] {
  const walk = (path: string): string[] =>
    statSync(path).isDirectory() ? readdirSync(path).flatMap((name) => walk(join(path, name))) : path.endsWith(".json") ? [path] : [];
  return walk(join(folder, "data", "backup"));
}

/** Builds the interface with these backup settings and serves it; answers the server and its address. */
async function servedBuild(settings: { baseUrl: string; token: string }, port: number): Promise<{ server: PreviewServer; folder: string }> {
  const folder = mkdtempSync(join(tmpdir(), "lanxi-backup-build-"));
  writeFileSync(join(folder, "backup.json"), JSON.stringify(settings));
  const saved = { out: process.env.LANXI_UI_OUT, settings: process.env.LANXI_BACKUP_SETTINGS };
  process.env.LANXI_UI_OUT = join(folder, "interface");
  process.env.LANXI_BACKUP_SETTINGS = join(folder, "backup.json");
  try {
    const configFile = join(repository, "vite.config.ts");
    await build({ configFile, logLevel: "silent" });
    const server = await preview({ configFile, logLevel: "silent", preview: { host: "127.0.0.1", port, strictPort: true } });
    return { server, folder };
  } finally {
    process.env.LANXI_UI_OUT = saved.out;
    process.env.LANXI_BACKUP_SETTINGS = saved.settings;
    if (saved.out === undefined) delete process.env.LANXI_UI_OUT;
    if (saved.settings === undefined) delete process.env.LANXI_BACKUP_SETTINGS;
  }
}

const row = (page: Page, label: string) => page.locator(".settings-row", { hasText: label });

/** Imports a file through a fresh import wizard (a reload leaves no earlier report behind). */
async function importFile(page: Page, name: string, text: string) {
  await page.goto("/#/import");
  await page.reload();
  const chooser = page.waitForEvent("filechooser");
  await page.getByRole("button", { name: "选择 JSON 文件" }).click();
  await (await chooser).setFiles({ name, mimeType: "application/json", buffer: Buffer.from(text) });
  await page.getByRole("button", { name: /^导入 \d+ 条记录/ }).click();
}

async function downloadLatest(page: Page): Promise<string> {
  await page.goto("/#/settings");
  const download = page.waitForEvent("download");
  await row(page, "下载最新备份").getByRole("button", { name: "存成文件" }).click();
  return readFileSync(await (await download).path(), "utf8");
}

test.describe.serial("the weekly backup against lanxi-server over TLS", () => {
  let server: LanxiServer;
  let site: { server: PreviewServer; folder: string };
  let page: Page;
  let pagePort: number;

  test.beforeAll(async ({ browser }) => {
    pagePort = await freePort();
    const token = `lanxibk-${randomBytes(16).toString("hex")}`;
    server = await startLanxiServer({
      tokens: [`backup ${token}`],
      tls: true,
      config: { allowed_origins: [`http://127.0.0.1:${pagePort}`], backup: { enabled: true, base_path: "/lanxip-backup" } },
    });
    site = await servedBuild({ baseUrl: `https://127.0.0.1:${server.port}/lanxip-backup`, token }, pagePort);
    // The test certificate is trusted by this test's context only.
    const context = await browser.newContext({ baseURL: `http://127.0.0.1:${pagePort}/`, ignoreHTTPSErrors: true, acceptDownloads: true });
    page = await context.newPage();
  });
  test.afterAll(async () => {
    await page?.context().close();
    await site?.server.close();
    if (site) rmSync(site.folder, { recursive: true, force: true });
    await server?.stop();
  });

  test("the automatic upload 3 s after start lands on the server and the status names it", async () => {
    await page.goto("/#/settings");
    await expect(row(page, "自动备份")).toContainText("还没备份过");
    await expect(row(page, "自动备份")).toContainText(/上次 \d\d-\d\d \d\d:\d\d · 下次 \d\d-\d\d/, { timeout: 15_000 });
    expect(storedBackups(server.folder)).toHaveLength(1);
  });

  test("备份一次 uploads again, and 32 uploads keep the newest 30", async () => {
    test.setTimeout(90_000);
    const button = row(page, "立即备份").getByRole("button");
    for (let count = 2; count <= 32; count++) {
      await button.click();
      await expect(page.getByRole("status")).toHaveText(new RegExp(`^已备份 \\d+ 条（第 ${count} 次）$`));
      await expect(button).toHaveText("备份一次");
    }
    expect(storedBackups(server.folder)).toHaveLength(30);
  });

  test("下载最新备份 saves a file that the import wizard reads back with the same records", async () => {
    const download = page.waitForEvent("download");
    await row(page, "下载最新备份").getByRole("button", { name: "存成文件" }).click();
    const file = await download;
    expect(file.suggestedFilename()).toMatch(/^lanxi-backup-\d{8}-\d{4}\.json$/);
    await expect(page.getByRole("status")).toHaveText(`已保存最新备份 ${file.suggestedFilename()}，可用「导入」恢复`);
    const text = readFileSync(await file.path(), "utf8");
    const records = (JSON.parse(text) as { records: unknown[] }).records.length;
    expect(records).toBeGreaterThan(0);

    await page.goto("/#/import");
    const chooser = page.waitForEvent("filechooser");
    await page.getByRole("button", { name: "选择 JSON 文件" }).click();
    await (await chooser).setFiles({ name: file.suggestedFilename(), mimeType: "application/json", buffer: Buffer.from(text) });
    await expect(page.locator(".import-summary")).toHaveText(new RegExp(`^共 ${records} 条`));
    await page.getByRole("button", { name: /^导入 \d+ 条记录/ }).click();
    // Nothing is added; records stored off the file's form (seconds of a minute time) take its form.
    await expect(page.locator(".import-summary")).toHaveText(/^新增 0 条 · 更新 \d+ 条 · 未变 \d+ 条/);
    const [, updated, unchanged] = /更新 (\d+) 条 · 未变 (\d+) 条/.exec((await page.locator(".import-summary").textContent()) ?? "") ?? [];
    expect(Number(updated) + Number(unchanged)).toBe(records);
  });

  test("on a phone, 下载最新备份 hands the backup to the share sheet as a JSON file", async ({ browser }) => {
    const phone = await browser.newContext({
      baseURL: `http://127.0.0.1:${pagePort}/`,
      ignoreHTTPSErrors: true,
      viewport: { width: 390, height: 844 },
      isMobile: true,
      hasTouch: true,
    });
    try {
      const mobile = await phone.newPage();
      await standInShareSheet(mobile, "share");
      await mobile.goto("/#/settings");
      await row(mobile, "立即备份").getByRole("button").click();
      await expect(mobile.getByRole("status")).toHaveText(/^已备份 \d+ 条（第 1 次）$/);
      await row(mobile, "下载最新备份").getByRole("button", { name: "存成文件" }).click();
      await expect(mobile.getByRole("status")).toHaveText(/^已保存最新备份 lanxi-backup-\d{8}-\d{4}\.json，可用「导入」恢复$/);
      const [file, ...more] = await sharedFiles(mobile);
      expect(more).toEqual([]);
      expect(file).toMatchObject({ type: "application/json", caption: "导出记录", files: 1 });
      await expect(mobile.getByRole("status")).toContainText(`已保存最新备份 ${file?.name}，`);
      const document = JSON.parse(file?.text ?? "") as { format: string; records: unknown[] };
      expect(file?.text).toBe(JSON.stringify(document, null, 2));
      expect(document.format).toBe("lanxi-kb");
      expect(document.records.length).toBeGreaterThan(0);
    } finally {
      await phone.close();
    }
  });

  test("a record holding lone surrogates backs up, and its latest backup imports back unchanged", async () => {
    // Text that JavaScript holds and JSON.stringify writes as escapes: halves of pairs, alone or reversed.
    const content = "半个字 \ud800 与 \udfff，颠倒 \udc00\ud800";
    const id = "rec.lone-surrogates";
    await importFile(page, "半个字.json", JSON.stringify({ format: "lanxi-kb", version: 1, records: [{ id, content, shu: 7, date: "2026-10-24" }] }));
    await expect(page.locator(".import-summary")).toHaveText(/^新增 1 条/);

    await page.goto("/#/settings");
    await row(page, "立即备份").getByRole("button").click();
    await expect(page.getByRole("status")).toHaveText(/^已备份 \d+ 条（第 \d+ 次）$/);
    const text = await downloadLatest(page);
    expect(text).toContain(String.raw`\ud800 与 \udfff，颠倒 \udc00\ud800`);
    const backedUp = (JSON.parse(text) as { records: { id: string; content: string }[] }).records.find((record) => record.id === id);
    expect(backedUp?.content).toBe(content);

    await importFile(page, "最新备份.json", text);
    await expect(page.locator(".import-summary")).toHaveText(/^新增 0 条/);
    const stored = (await page.evaluate(readRecordsInPage)).find((record) => record.id === id);
    expect(stored?.content).toBe(content);
  });
});
