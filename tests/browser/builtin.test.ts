import type { Page } from "@playwright/test";
import { skipBuiltinSeeding } from "./builtinSeeding";
import { expect, test } from "./harness";

interface StoredRecord {
  id: string;
  source: string | null;
  occurred_at: string | null;
  deleted_at?: string | null;
}

/** Every record of the page's browser database "lanxi", read straight through IndexedDB. */
function storedRecords(page: Page): Promise<StoredRecord[]> {
  return page.evaluate(
    () =>
      new Promise<StoredRecord[]>((resolve, reject) => {
        const request = indexedDB.open("lanxi");
        request.onerror = () => reject(request.error);
        request.onsuccess = () => {
          const database = request.result;
          if (!database.objectStoreNames.contains("records")) {
            database.close();
            resolve([]);
            return;
          }
          const all = database.transaction("records", "readonly").objectStore("records").getAll();
          all.onsuccess = () => {
            database.close();
            resolve(all.result as StoredRecord[]);
          };
          all.onerror = () => reject(all.error);
        };
      }),
  );
}

/** Removes the records whose id begins with "stress." from the database, as the settings page's removal does. */
function removePresetRecords(page: Page): Promise<void> {
  return page.evaluate(
    () =>
      new Promise<void>((resolve, reject) => {
        const request = indexedDB.open("lanxi");
        request.onerror = () => reject(request.error);
        request.onsuccess = () => {
          const database = request.result;
          const transaction = database.transaction("records", "readwrite");
          transaction.objectStore("records").delete(IDBKeyRange.bound("stress.", "stress.\uffff"));
          transaction.oncomplete = () => {
            database.close();
            resolve();
          };
          transaction.onerror = () => reject(transaction.error);
        };
      }),
  );
}

const listHeading = (page: Page) => page.getByRole("heading", { level: 1, name: "观象" });

test.describe("built-in data in the browser build", () => {
  test("a fresh profile starts with the 1189 built-in records stored and the 4 predictions, once", async ({ page }) => {
    await page.goto("/");
    await expect(listHeading(page)).toBeVisible();

    const first = await storedRecords(page);
    expect(first).toHaveLength(1189);
    expect(first.every((record) => record.id.startsWith("stress.builtin."))).toBe(true);
    expect(first.find((record) => record.id === "stress.builtin.0001")?.source).toBe("澳术平码 01");
    const storage = await page.evaluate(() => ({ ...localStorage }));
    expect(storage["lanxi.builtin.formal.1189-2026-12-06T100000000Z"]).toBe("1");
    expect(storage["lanxi.builtin.predictions.4-fc99a068"]).toBe("1");
    expect((JSON.parse(storage["lanxi.predictions.v1"] ?? "[]") as { id: string }[]).map((p) => p.id)).toEqual([
      "pred.mxcvjr4m3",
      "pred.mxcviznu2",
      "pred.mxcvhy2m1",
      "pred.mxbuui571",
    ]);

    // The next start seeds nothing more and has no day time to correct: it changes nothing.
    await page.reload();
    await expect(listHeading(page)).toBeVisible();
    expect(await storedRecords(page)).toEqual(first);
  });

  test.describe("east of UTC", () => {
    test.use({ timezoneId: "Asia/Shanghai" });

    test("the first session already shows and stores each day time on its local date", async ({ page }) => {
      await page.goto("/#/r/stress.builtin.0016");
      // It happened at 2026-11-10 16:00 UTC, which is 00:00 on the 11th in UTC+8.
      await expect(page.getByText("2026-11-11 · 记到日")).toBeVisible();
      const stored = await storedRecords(page);
      expect(stored.find((record) => record.id === "stress.builtin.0016")?.occurred_at).toBe("2026-11-11T12:00:00.000Z");
      expect(stored.every((record) => record.occurred_at?.endsWith("T12:00:00.000Z"))).toBe(true);
    });
  });

  test("preset records removed after seeding stay removed on the next start", async ({ page }) => {
    await page.goto("/");
    await expect(listHeading(page)).toBeVisible();
    await expect.poll(async () => (await storedRecords(page)).length).toBe(1189);
    await removePresetRecords(page);

    await page.reload();
    await expect(listHeading(page)).toBeVisible();
    expect(await storedRecords(page)).toEqual([]);
  });

  test("a start with both flags already set seeds nothing", async ({ page }) => {
    await skipBuiltinSeeding(page);
    await page.goto("/");
    await expect(listHeading(page)).toBeVisible();
    expect(await storedRecords(page)).toEqual([]);
    expect(await page.evaluate(() => localStorage.getItem("lanxi.predictions.v1"))).toBeNull();
  });
});

test("the demo address trigger loads 3000 records into the browser database and shows its banner for nine seconds", async ({ page, harnessUrl }) => {
  await page.clock.install();
  await page.goto(harnessUrl);
  const module = "/interface/builtin/ui/demoBanner.ts";
  await page.evaluate(async (path) => {
    const { runDemoAddressTrigger } = (await import(/* @vite-ignore */ path)) as typeof import("../../interface/builtin/ui/demoBanner");
    await runDemoAddressTrigger({ build: { demo: true, seedDemoData: true }, search: "?seed=3000" });
  }, module);

  const banner = page.locator(".demo-banner");
  await expect(banner).toHaveText("演示：已载入 3000 条模拟数据（仅当前浏览器；已有真实记录保留）");
  const stored = await storedRecords(page);
  expect(stored).toHaveLength(3000);
  expect(stored[0]?.id).toBe("stress.00000");

  await page.clock.runFor(9000);
  await expect(banner).toHaveCount(0);

  // Outside a demonstration build, or without ?seed=3000, the trigger does nothing.
  await page.evaluate(async (path) => {
    const { runDemoAddressTrigger } = (await import(/* @vite-ignore */ path)) as typeof import("../../interface/builtin/ui/demoBanner");
    await runDemoAddressTrigger({ build: { demo: false, seedDemoData: true }, search: "?seed=3000" });
    await runDemoAddressTrigger({ build: { demo: true, seedDemoData: true }, search: "?seed=300" });
  }, module);
  await expect(banner).toHaveCount(0);
});
