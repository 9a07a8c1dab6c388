import type { Page } from "@playwright/test";
import type { Record } from "../../interface/data/record";
import { storedRecord } from "../fixtures/records";
import { expect, test } from "./harness";
import { skipBuiltinSeeding } from "./builtinSeeding";

/**
 * Stands in for the desktop host's bridge: two files in memory and a log of the
 * commands, kept on window.fakeHost so the test can read them.
 */
async function withFakeHost(page: Page, files: { store: string | null; backup: string | null }) {
  // These starts are about the document the host hands over, not the built-in records.
  await skipBuiltinSeeding(page);
  await page.addInitScript((initial) => {
    const host = { ...initial, calls: [] as string[], saved: [] as string[] };
    Object.assign(window, {
      fakeHost: host,
      lanxiHost: {
        invoke: async (command: string, args?: { json?: string }) => {
          host.calls.push(command);
          if (command === "load_store") return host.store;
          if (command === "load_store_backup") return host.backup;
          // No file was handed to the program.
          if (command === "window.opened_file") return null;
          if (command === "save_store") {
            host.saved.push(args?.json ?? "");
            host.store = args?.json ?? null;
            return null;
          }
          throw new Error(`未知命令：${command}`);
        },
        joined: (parts: string[]) => parts.join(""),
      },
    });
  }, files);
}

const documentText = (records: object[]) => JSON.stringify({ format: "lanxi-store", version: 1, records, tags: [], updated_at: "2026-01-01T00:00:00.000Z" });
const record = (id: string, extra: Partial<Record> = {}): Record => storedRecord({ id, content: `内容 ${id}`, ...extra });

const savedCount = (page: Page) => page.evaluate(() => (window as unknown as { fakeHost: { saved: string[] } }).fakeHost.saved.length);

test.describe("start inside the desktop host", () => {
  test("a first start opens the workspace on #/pc with an empty notebook and writes nothing", async ({ page }) => {
    await withFakeHost(page, { store: null, backup: null });
    await page.goto("/");
    await expect(page.getByText("澄川札记 · 桌面版")).toBeVisible();
    await expect(page.locator(".page-header-count")).toHaveText("0条");
    expect(new URL(page.url()).hash).toBe("#/pc");
    await expect(page.getByRole("navigation", { name: "主导航" })).toHaveCount(0);
    // An empty notebook does not scroll, so the back-to-top control stays hidden.
    await expect(page.getByRole("button", { name: "返回顶部" })).toHaveCount(0);
    expect(await savedCount(page)).toBe(0);
    expect(await page.evaluate(() => history.length)).toBe(2);
  });

  test("a start with a fragment keeps it", async ({ page }) => {
    await withFakeHost(page, { store: null, backup: null });
    await page.goto("/#/settings");
    await expect(page.getByRole("heading", { level: 1, name: "设置" })).toBeVisible();
    expect(new URL(page.url()).hash).toBe("#/settings");
  });

  test("a damaged data file with a good backup opens the backup's content silently", async ({ page }) => {
    await withFakeHost(page, { store: "{broken", backup: documentText([record("rec.a"), record("rec.b")]) });
    await page.goto("/");
    await expect(page.locator(".page-header-count")).toHaveText("2条");
    expect(await savedCount(page)).toBe(0);
  });

  test("start-up's correction of day times is a change, written whole through save_store", async ({ page }) => {
    await page.clock.setFixedTime(new Date("2026-03-05T08:00:00.000Z"));
    await withFakeHost(page, { store: documentText([record("rec.a", { occurred_at: "2026-03-05T03:00:00.000Z" })]), backup: null });
    await page.goto("/");
    await expect(page.locator(".page-header-count")).toHaveText("1条");
    await expect.poll(() => savedCount(page)).toBe(1);
    const saved = await page.evaluate(() => JSON.parse((window as unknown as { fakeHost: { saved: string[] } }).fakeHost.saved[0] ?? "{}"));
    expect(saved.records[0].occurred_at).toMatch(/^2026-03-0[45]T12:00:00\.000Z$/);
    expect(saved.updated_at).toBe("2026-03-05T08:00:00.000Z");
  });

  test.describe("unusable data files show the storage error screen with the reason", () => {
    for (const [files, detail] of [
      [{ store: "{broken", backup: "also broken" }, "技术信息：桌面数据文件 不是有效的 JSON"],
      [{ store: "{}", backup: null }, "技术信息：桌面数据文件 不是澄川札记的桌面数据文件"],
      [{ store: null, backup: "" }, "技术信息：桌面数据文件与备份都无法使用"],
    ] as const) {
      test(detail, async ({ page }) => {
        await withFakeHost(page, files);
        await page.goto("/");
        await expect(page.getByRole("heading", { name: "本地存储打不开" })).toBeVisible();
        await expect(page.getByText(detail)).toBeVisible();
      });
    }
  });
});
