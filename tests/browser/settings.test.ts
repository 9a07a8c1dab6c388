import { expect, test, type Page } from "@playwright/test";
import { expectAccessible } from "./accessibility";
import { demoBaseUrl, hasDemoBuild } from "./builds";
import { skipBuiltinSeeding } from "./builtinSeeding";

const dataRow = (page: Page, label: string) => page.locator(".settings-row", { hasText: label });

test.describe("the settings page", () => {
  test("a theme card applies and stores its theme at once, and the choice survives a reload", async ({ page }) => {
    await skipBuiltinSeeding(page);
    await page.goto("/#/settings");
    await page.getByRole("button", { name: /术数图谱/ }).click();
    await expect(page.locator("html")).toHaveAttribute("data-theme", "pu");
    await expect(page.getByRole("button", { name: /术数图谱/ })).toHaveAttribute("aria-pressed", "true");
    await page.getByRole("radio", { name: "特大" }).click();
    await expect(page.locator("html")).toHaveAttribute("data-size", "xlarge");
    await page.reload();
    await expect(page.locator("html")).toHaveAttribute("data-theme", "pu");
    await expect(page.getByRole("radio", { name: "特大" })).toHaveAttribute("aria-checked", "true");
    await expectAccessible(page);
  });

  test("without preset records there is no preset row; the integrity check reports its result", async ({ page }) => {
    await skipBuiltinSeeding(page);
    await page.goto("/#/settings");
    await expect(dataRow(page, "现有记录")).toContainText("0 条");
    await expect(dataRow(page, "资料完整性")).toContainText("正常（内容与清单一致）");
    await expect(dataRow(page, "版本")).toContainText("v1.1.0");
    await expect(dataRow(page, "预置数据")).toHaveCount(0);
    await expect(page.getByText("示例数据", { exact: true })).toHaveCount(0);
  });

  test("on the built-in dataset the preset row removes every preset record and says how many", async ({ page }) => {
    await page.goto("/#/settings");
    const preset = dataRow(page, "预置数据");
    await expect(preset).toContainText("仅此安装包");
    const link = preset.getByRole("button", { name: /移除 \d+ 条/ });
    const shown = Number((await link.textContent())?.match(/\d+/)?.[0]);
    expect(shown).toBeGreaterThan(1000);
    await link.click();
    const dialog = page.getByRole("dialog");
    await expect(dialog).toContainText(`移除 ${shown} 条预置数据？你自己录入 / 导入的记录会保留。`);
    await dialog.getByRole("button", { name: "移除" }).click();
    // The removal also takes the preset tombstones, so the number reported is at least the live count.
    await expect(page.getByRole("status")).toHaveText(/^已移除 (\d+) 条预置数据，真实记录未动$/);
    const removed = Number((await page.getByRole("status").textContent())?.match(/\d+/)?.[0]);
    expect(removed).toBeGreaterThanOrEqual(shown);
    await expect(preset).toHaveCount(0);
    await expect(dataRow(page, "现有记录")).toContainText("0 条");
  });

  test("the export downloads the notebook and reports its file", async ({ page }) => {
    await skipBuiltinSeeding(page);
    await page.goto("/#/settings");
    const download = page.waitForEvent("download");
    await dataRow(page, "导出").getByRole("button", { name: "存成文件" }).click();
    const file = await download;
    expect(file.suggestedFilename()).toMatch(/^lanxi-\d{8}-\d{4}\.json$/);
    await expect(page.getByRole("status")).toHaveText(`已导出 ${file.suggestedFilename()}（0 条，含已删除的）`);
  });

  test("a build without backup settings makes no backup attempt, shows no failure, and shows its two actions off", async ({ page }) => {
    await page.clock.install();
    await page.goto("/#/settings");
    await expect(dataRow(page, "现有记录")).toContainText("1189 条");
    // Well past the automatic attempt's 3 s.
    await page.clock.runFor(10_000);
    await expect(dataRow(page, "自动备份")).toContainText("未配置（本地开发）");
    expect(await page.evaluate(() => Object.keys(localStorage).filter((key) => key.startsWith("lanxi.backup.")))).toEqual([]);
    await expect(page.locator(".settings-note.is-failure")).toHaveCount(0);
    await expect(page.getByText("上次失败", { exact: false })).toHaveCount(0);

    const upload = dataRow(page, "立即备份").getByRole("button", { name: "备份一次" });
    const download = dataRow(page, "下载最新备份").getByRole("button", { name: "存成文件" });
    const active = dataRow(page, "导出").getByRole("button", { name: "存成文件" });
    await expect(upload).toBeDisabled();
    await expect(download).toBeDisabled();
    const look = (button: typeof upload) => button.evaluate((element) => [getComputedStyle(element).color, getComputedStyle(element).textDecorationLine]);
    const activeLook = await look(active);
    expect(await look(upload)).not.toEqual(activeLook);
    expect(await look(download)).not.toEqual(activeLook);
  });

  test("the import row opens the import wizard", async ({ page }) => {
    await skipBuiltinSeeding(page);
    await page.goto("/#/settings");
    await dataRow(page, "导入").getByRole("button", { name: "选择文件" }).click();
    await expect(page).toHaveURL(/#\/import$/);
  });
});

test.describe("the settings page of the demonstration build", () => {
  test.skip(!hasDemoBuild(), "the demonstration build was not made");

  test("loads the samples once, clears after the danger question, and never shows the preset row", async ({ page }) => {
    await page.goto(`${demoBaseUrl()}#/settings`);
    await expect(page.getByText("示例数据 = 用户故事 §4.1 的 9 条真实记录", { exact: false })).toBeVisible();
    await expect(dataRow(page, "预置数据")).toHaveCount(0);
    await page.getByRole("button", { name: "全部删除" }).click();
    await page.getByRole("dialog").getByRole("button", { name: "清空" }).click();
    await expect(page.getByRole("status")).toHaveText("已清空");
    await expect(dataRow(page, "现有记录")).toContainText("0 条");
    await page.getByRole("button", { name: "载入" }).click();
    await expect(page.getByRole("status")).toHaveText("已载入 9 条示例记录");
    await expect(dataRow(page, "现有记录")).toContainText("9 条");
    await page.getByRole("button", { name: "载入" }).click();
    await expect(page.getByRole("status")).toHaveText("已有记录，未重复载入");
  });
});
