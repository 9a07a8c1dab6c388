import type { Page } from "@playwright/test";
import { expect, test } from "./harness";

const markedTab = (page: Page) => page.getByRole("navigation", { name: "主导航" }).locator('[aria-current="page"]');
const hash = (page: Page) => page.evaluate(() => window.location.hash);
const historyLength = (page: Page) => page.evaluate(() => window.history.length);

test.describe("frame and tabs", () => {
  test("the tab bar shows five tabs, marks the current one and opens each tab's page", async ({ page }) => {
    await page.goto("/");
    const tabs = page.getByRole("navigation", { name: "主导航" }).getByRole("button");
    await expect(tabs).toHaveText(["观象", "术普", "推算", "经藏", "设置"]);
    await expect(markedTab(page)).toHaveText("观象");
    for (const [caption, address] of [
      ["术普", "#/numbers"],
      ["推算", "#/predictions"],
      ["经藏", "#/docs"],
      ["设置", "#/settings"],
    ] as const) {
      await tabs.filter({ hasText: caption }).click();
      await expect(page.getByRole("heading", { level: 1, name: caption })).toBeVisible();
      await expect(page.getByText(`澄川札记 · ${caption}`)).toBeVisible();
      await expect(markedTab(page)).toHaveText(caption);
      expect(await hash(page)).toBe(address);
    }
    const length = await historyLength(page);
    await tabs.filter({ hasText: "设置" }).click();
    expect(await historyLength(page)).toBe(length);
    await page.goBack();
    await expect(markedTab(page)).toHaveText("经藏");
  });

  test("a page entered anew starts at its top, in the window and in the workspace's main area", async ({ page }) => {
    await page.setViewportSize({ width: 390, height: 844 });
    await page.goto("/");
    await expect(page.locator(".list-row").nth(40)).toBeVisible();
    await page.evaluate(() => window.scrollTo(0, 3000));
    await expect.poll(() => page.evaluate(() => window.scrollY)).toBe(3000);
    await page.getByRole("navigation", { name: "主导航" }).getByRole("button", { name: "经藏" }).click();
    await expect(page.getByRole("heading", { level: 1, name: "经藏" })).toBeVisible();
    expect(await page.evaluate(() => window.scrollY)).toBe(0);

    await page.setViewportSize({ width: 1280, height: 840 });
    await page.goto("/#/pc");
    const sections = page.getByRole("navigation", { name: "PC 导航" });
    await sections.getByRole("button", { name: "经藏" }).click();
    await expect(page.getByRole("heading", { level: 1, name: "经藏" })).toBeVisible();
    await page.locator(".pc-main").evaluate((main) => main.scrollTo(0, 1500));
    expect(await page.locator(".pc-main").evaluate((main) => main.scrollTop)).toBeGreaterThan(500);
    await sections.getByRole("button", { name: "术普" }).click();
    await expect(page.getByRole("heading", { level: 1, name: "术普" })).toBeVisible();
    expect(await page.locator(".pc-main").evaluate((main) => main.scrollTop)).toBe(0);
  });

  test("the workspace's address in a phone-sized browser opens the phone frame's list instead", async ({ page }) => {
    await page.setViewportSize({ width: 390, height: 844 });
    await page.goto("/#/pc");
    await expect(page.getByRole("heading", { level: 1, name: "观象" })).toBeVisible();
    expect(await hash(page)).toBe("#/");
    await expect(page.getByRole("navigation", { name: "主导航" })).toBeVisible();
  });

  test("the import page belongs to the settings tab and an unknown address shows the list", async ({ page }) => {
    await page.goto("/#/import");
    await expect(page.getByRole("heading", { level: 1, name: "导入" })).toBeVisible();
    await expect(markedTab(page)).toHaveText("设置");
    await page.goto("/#/nothing/here");
    await expect(page.getByRole("heading", { level: 1, name: "观象" })).toBeVisible();
  });

  test("the back button of a detail page opened first goes to the list instead of leaving", async ({ page }) => {
    await page.goto("/#/r/rec.1");
    await expect(page.getByRole("heading", { level: 1, name: "记录" })).toBeVisible();
    await expect(markedTab(page)).toHaveText("观象");
    const length = await historyLength(page);
    await page.getByRole("button", { name: "返回", exact: true }).click();
    await expect(page.getByRole("heading", { level: 1, name: "观象" })).toBeVisible();
    expect(await hash(page)).toBe("#/");
    expect(await historyLength(page)).toBe(length + 1);
  });

  test("the pc route shows the workspace preview without a tab bar", async ({ page }) => {
    await page.goto("/#/pc");
    await expect(page.getByText("澄川札记 · PC 预览")).toBeVisible();
    await expect(page.getByText("Web 预览")).toBeVisible();
    await expect(page.getByRole("navigation", { name: "主导航" })).toHaveCount(0);
  });
});

test.describe("navigation from the interface", () => {
  test.beforeEach(async ({ page, harnessUrl }) => {
    await page.goto(`${harnessUrl}?mode=app`);
    await expect(page.getByRole("navigation", { name: "主导航" })).toBeVisible();
  });

  test("a record opened from 术普 goes back to 术普 by a history step, with 术普 marked all along", async ({ page }) => {
    await page.getByRole("button", { name: "术普" }).click();
    await expect(markedTab(page)).toHaveText("术普");
    await page.evaluate(() => window.harness.navigate({ name: "detail", id: "rec.1" }));
    await expect(page.getByRole("heading", { level: 1, name: "记录" })).toBeVisible();
    await expect(markedTab(page)).toHaveText("术普");
    const length = await historyLength(page);
    await page.getByRole("button", { name: "返回", exact: true }).click();
    await expect(page.getByRole("heading", { level: 1, name: "术普" })).toBeVisible();
    expect(await hash(page)).toBe("#/numbers");
    expect(await historyLength(page)).toBe(length);
    await page.goForward();
    await expect(markedTab(page)).toHaveText("术普");
  });

  test("navigate to the current address adds no history entry; replace swaps the entry", async ({ page }) => {
    await page.evaluate(() => window.harness.navigate({ name: "docs" }));
    const length = await historyLength(page);
    await page.evaluate(() => window.harness.navigate({ name: "docs" }));
    expect(await historyLength(page)).toBe(length);
    await page.evaluate(() => window.harness.navigate({ name: "compose", preset: { type: "hk", role: "special", number: 7 } }, { replace: true }));
    await expect(page.getByRole("heading", { level: 1, name: "记一条" })).toBeVisible();
    expect(await hash(page)).toBe("#/new?type=hk&role=special&number=7");
    expect(await historyLength(page)).toBe(length);
  });

  test("a leave guard that refuses keeps the page when a tab is pressed", async ({ page }) => {
    await page.evaluate(() => window.harness.navigate({ name: "compose", preset: {} }));
    await expect(page.getByRole("heading", { level: 1, name: "记一条" })).toBeVisible();
    await page.evaluate(() => {
      window.harness.setLeaveGuard(async () => false);
    });
    await page.getByRole("button", { name: "推算" }).click();
    await expect(page.getByRole("heading", { level: 1, name: "记一条" })).toBeVisible();
    await page.evaluate(() => {
      window.harness.setLeaveGuard(async () => true);
    });
    await page.getByRole("button", { name: "推算" }).click();
    await expect(page.getByRole("heading", { level: 1, name: "推算" })).toBeVisible();
  });
});

test.describe("Android back button in a stand-in mobile shell", () => {
  test.beforeEach(async ({ page }) => {
    await page.addInitScript(() => {
      const record = window as unknown as { pressBack?: () => void; exited?: boolean };
      window.lanxiMobileShell = {
        isNative: () => true,
        platform: () => "android",
        onBackButton: (handler) => {
          record.pressBack = handler;
          return () => undefined;
        },
        exitApp: () => {
          record.exited = true;
        },
        writeCacheFile: async () => "file:///cache/x.json",
        canShare: async () => true,
        share: async () => undefined,
      };
    });
  });

  test("goes back from a page and ends the application on the list", async ({ page }) => {
    await page.goto("/#/r/rec.1");
    await expect(page.getByRole("heading", { level: 1, name: "记录" })).toBeVisible();
    await page.evaluate(() => (window as unknown as { pressBack: () => void }).pressBack());
    await expect(page.getByRole("heading", { level: 1, name: "观象" })).toBeVisible();
    expect(await page.evaluate(() => (window as unknown as { exited?: boolean }).exited)).toBeUndefined();
    await page.evaluate(() => (window as unknown as { pressBack: () => void }).pressBack());
    expect(await page.evaluate(() => (window as unknown as { exited?: boolean }).exited)).toBe(true);
  });

  test("closes the search sheet on the list instead of ending the application", async ({ page }) => {
    await page.goto("/#/");
    await page.getByRole("button", { name: "打开号码搜索" }).click();
    await expect(page.getByRole("dialog", { name: "按号码查找" })).toBeVisible();
    await page.evaluate(() => (window as unknown as { pressBack: () => void }).pressBack());
    await expect(page.getByRole("dialog")).toHaveCount(0);
    expect(await page.evaluate(() => (window as unknown as { exited?: boolean }).exited)).toBeUndefined();
    await page.evaluate(() => (window as unknown as { pressBack: () => void }).pressBack());
    expect(await page.evaluate(() => (window as unknown as { exited?: boolean }).exited)).toBe(true);
  });
});
