import { readFileSync } from "node:fs";
import { expect, test, type Page } from "@playwright/test";

/** A file of 12 usable rows (one of them with a warning), 10 rows with one error each and 9 more warnings. */
function mixedFile(stamp: string) {
  const good = Array.from({ length: 12 }, (_, index) => ({
    id: `rec.e2e-${stamp}-${index}`,
    content: `浏览器导入 ${stamp} ${index}`,
    shu: index,
    date: "2026-10-24",
  }));
  const warned = good.map((row, index) => (index === 0 ? { ...row, symbols: ["不存在的象"] } : row));
  const bad = Array.from({ length: 10 }, (_, index) => ({ content: `坏的 ${index}`, shu: 200 + index }));
  const sources = Array.from({ length: 9 }, (_, index) => ({ id: `src.${index}` }));
  return JSON.stringify({ format: "lanxi-kb", version: 1, sources, records: [...warned, ...bad] });
}

async function pickFile(page: Page, name: string, text: string) {
  const chooser = page.waitForEvent("filechooser");
  await page.getByRole("button", { name: "选择 JSON 文件" }).click();
  await (await chooser).setFiles({ name, mimeType: "application/json", buffer: Buffer.from(text) });
}

const importButton = (page: Page) => page.getByRole("button", { name: /^导入 \d+ 条记录/ });

test.describe("a fresh installation's own export", () => {
  test.use({ timezoneId: "Asia/Shanghai" });

  test("merged back, twice, reports every record and prediction unchanged and changes nothing", async ({ page }) => {
    await page.goto("/#/settings");
    const download = page.waitForEvent("download");
    await page.locator(".settings-row", { hasText: "导出" }).getByRole("button", { name: "存成文件" }).click();
    const text = readFileSync(await (await download).path(), "utf8");
    await expect(page.getByRole("status")).toHaveText(/^已导出 lanxi-\d{8}-\d{4}\.json（1189 条，含已删除的）$/);
    const predictionsBefore = await page.evaluate(() => [localStorage.getItem("lanxi.predictions.v1"), localStorage.getItem("lanxi.prediction-choices.v1")]);

    await page.goto("/#/import");
    for (const round of ["first", "second"]) {
      await pickFile(page, "自己的导出.json", text);
      await importButton(page).click();
      await expect(page.locator(".import-summary"), round).toHaveText("新增 0 条 · 更新 0 条 · 未变 1189 条 · 保留原有 1189 条（导入后共 1189 条）。");
      await expect(page.getByText(/^推算：/), round).toHaveText("推算：新增 0 组、更新 0 组、未变 4 组。");
      await page.getByRole("button", { name: "再导一份" }).click();
    }
    const predictionsAfter = await page.evaluate(() => [localStorage.getItem("lanxi.predictions.v1"), localStorage.getItem("lanxi.prediction-choices.v1")]);
    expect(predictionsAfter).toEqual(predictionsBefore);
  });
});

test.describe("the import wizard", () => {
  test.beforeEach(async ({ page }) => {
    await page.goto("/#/import");
    await expect(page.getByRole("heading", { level: 1, name: "导入" })).toBeVisible();
  });

  test("picks a file through the chooser, reports capped lists, merges, and a second merge changes nothing", async ({ page }) => {
    await expect(page.getByRole("heading", { level: 2, name: "导入记录" })).toBeVisible();
    await expect(page.getByText("从电脑上的 JSON 文件导入；格式见 docs/数据格式-v1.1.md")).toBeVisible();
    await expect(page.locator(".import-steps li[aria-current=step]")).toHaveText("1选文件");
    const stamp = String(Date.now());
    const text = mixedFile(stamp);
    await pickFile(page, "混合.json", text);

    await expect(page.getByRole("heading", { level: 2, name: "检查结果" })).toBeFocused();
    await expect(page.locator(".import-steps li[aria-current=step]")).toHaveText("2看报告");
    await expect(page.getByText("混合.json")).toBeVisible();
    await expect(page.getByText("共 22 条：可用 12 条，有问题 10 处。")).toBeVisible();
    const errors = page.locator(".import-issues", { has: page.getByRole("heading", { name: "不能导入的（10）" }) });
    await expect(errors.locator("li")).toHaveCount(8);
    await expect(errors.locator("li").first()).toHaveText("第 13 条术（数）必须是 0–100 之间的整数。");
    await expect(errors.getByText("还有 2 处，未全部列出")).toBeVisible();
    const warnings = page.locator(".import-issues", { has: page.getByRole("heading", { name: "提示（10）" }) });
    await expect(warnings.locator("li")).toHaveCount(8);
    await expect(warnings.locator("li").first()).toHaveText("整个文件第 1 条原文缺少 id 或 text，已忽略。");
    await expect(warnings.getByText("还有 2 处，未全部列出")).toBeVisible();
    await expect(page.getByRole("radio", { name: /合并/ })).toBeChecked();

    await importButton(page).click();
    await expect(page.getByRole("heading", { level: 2, name: "导入完成" })).toBeVisible();
    await expect(page.locator(".import-steps li[aria-current=step]")).toHaveText("3导入");
    const summary = await page.locator(".import-summary").textContent();
    const [, before, after] = /^新增 12 条 · 更新 0 条 · 未变 0 条 · 保留原有 (\d+) 条（导入后共 (\d+) 条）。$/.exec(summary ?? "") ?? [];
    expect(Number(after)).toBe(Number(before) + 12);
    await expect(page.getByText("已删除的记录（墓碑）也一起导入了，避免旧备份把它们复活。")).toBeVisible();

    await page.getByRole("button", { name: "再导一份" }).click();
    await pickFile(page, "混合.json", text);
    await importButton(page).click();
    await expect(page.locator(".import-summary")).toHaveText(`新增 0 条 · 更新 0 条 · 未变 12 条 · 保留原有 ${after} 条（导入后共 ${after} 条）。`);

    await page.getByRole("button", { name: "看记录" }).click();
    await expect(page).toHaveURL(/#\/$/);
  });

  test("a replace asks for the danger confirmation; declining leaves the report, confirming replaces", async ({ page }) => {
    const file = JSON.stringify({
      format: "lanxi-kb",
      version: 1,
      records: [{ content: "覆盖后的一条", shu: 1, tags: ["覆盖测试"] }],
      predictions: [
        { id: "pred.e2e", type: "dlt", flat: [9, 10, 12, 14, 18], special: [11, 12], created_at: "2026-03-01T00:00:00Z", choices: { "flat-0": "rec.x" } },
      ],
    });
    await pickFile(page, "覆盖.json", file);
    await expect(page.getByText("共 1 条，推算 1 组，全部可用。")).toBeVisible();
    await page.getByText("全量覆盖", { exact: true }).click();
    await expect(page.getByRole("radio", { name: /全量覆盖/ })).toBeChecked();
    await importButton(page).click();

    const dialog = page.getByRole("dialog", { name: "请确认" });
    await expect(dialog).toHaveAccessibleDescription(/^将清空现有 \d+ 条记录、推算和来源选择，且不可恢复。确定全量覆盖？$/);
    await dialog.getByRole("button", { name: "取消" }).click();
    await expect(dialog).toBeHidden();
    await expect(page.getByRole("heading", { level: 2, name: "检查结果" })).toBeVisible();
    await expect(importButton(page)).toHaveText("导入 1 条记录、1 组推算");
    await expect(page.getByRole("radio", { name: /全量覆盖/ })).toBeChecked();

    await importButton(page).click();
    await page.getByRole("dialog", { name: "请确认" }).getByRole("button", { name: "全量覆盖" }).click();
    await expect(page.getByRole("heading", { level: 2, name: "导入完成" })).toBeVisible();
    await expect(page.locator(".import-summary")).toHaveText(/^清空原有 \d+ 条，导入 1 条。$/);
    await expect(page.getByText("推算：新增 1 组、更新 0 组，恢复 1 个号码的来源选择。")).toBeVisible();
    const stored = await page.evaluate(() => localStorage.getItem("lanxi.predictions.v1"));
    expect(JSON.parse(stored ?? "[]")).toHaveLength(1);
  });

  test("a storage failure during the import shows its message and leaves the wizard usable", async ({ page }) => {
    await pickFile(page, "一条.json", JSON.stringify({ format: "lanxi-kb", version: 1, records: [{ content: `写不进去 ${Date.now()}`, shu: 3 }] }));
    await page.evaluate(() => {
      const put = IDBObjectStore.prototype.put;
      (window as unknown as { restorePut: () => void }).restorePut = () => {
        IDBObjectStore.prototype.put = put;
      };
      IDBObjectStore.prototype.put = () => {
        throw new DOMException("磁盘已满", "QuotaExceededError");
      };
    });
    await importButton(page).click();
    await expect(page.getByRole("alert")).toHaveText(/^导入失败：/);
    await expect(importButton(page)).toBeEnabled();
    await page.evaluate(() => (window as unknown as { restorePut: () => void }).restorePut());
    await importButton(page).click();
    await expect(page.getByRole("heading", { level: 2, name: "导入完成" })).toBeVisible();
  });

  test("a file refused as a whole shows its one error and cannot be imported", async ({ page }) => {
    await pickFile(page, "坏.json", "{ 不是 JSON");
    await expect(page.getByText("文件不是有效的 JSON，无法读取。")).toBeVisible();
    await expect(page.getByRole("heading", { name: "不能导入的（1）" })).toBeVisible();
    await expect(importButton(page)).toBeDisabled();
    await page.getByRole("button", { name: "换一个文件" }).click();
    await expect(page.getByRole("heading", { level: 2, name: "导入记录" })).toBeVisible();
  });
});
