import { readFileSync } from "node:fs";
import { extname, resolve } from "node:path";
import type { Page } from "@playwright/test";
import type { Record } from "../../interface/data/record";
import { storedRecord } from "../fixtures/records";
import { expect, test } from "./harness";
import { skipBuiltinSeeding } from "./builtinSeeding";

const record = (id: string, extra: Partial<Record> = {}): Record => storedRecord({ id, content: `内容 ${id}`, ...extra });
const tag = { id: "tag.1", name: "白鹭", color: null, created_at: "2026-01-01T00:00:00.000Z" };

/** Creates a database with the stores "records" and "tags" at a version and fills it, straight through IndexedDB. */
function seedDatabase(page: Page, name: string, version: number, records: object[], tags: object[] | null) {
  return page.evaluate(
    ({ name, version, records, tags }) =>
      new Promise<void>((resolve, reject) => {
        const request = indexedDB.open(name, version);
        request.onupgradeneeded = () => {
          request.result.createObjectStore("records", { keyPath: "id" });
          if (tags) request.result.createObjectStore("tags", { keyPath: "id" });
        };
        request.onerror = () => reject(request.error);
        request.onsuccess = () => {
          const database = request.result;
          const transaction = database.transaction(tags ? ["records", "tags"] : ["records"], "readwrite");
          for (const entry of records) transaction.objectStore("records").put(entry);
          for (const entry of tags ?? []) transaction.objectStore("tags").put(entry);
          transaction.oncomplete = () => {
            database.close();
            resolve();
          };
          transaction.onerror = () => reject(transaction.error);
        };
      }),
    { name, version, records, tags },
  );
}

/** The ids stored in a database's "records" store, read straight through IndexedDB. */
function storedIds(page: Page, name: string) {
  return page.evaluate(
    (name) =>
      new Promise<string[]>((resolve, reject) => {
        const request = indexedDB.open(name);
        request.onerror = () => reject(request.error);
        request.onsuccess = () => {
          const database = request.result;
          const all = database.transaction("records", "readonly").objectStore("records").getAllKeys();
          all.onsuccess = () => {
            database.close();
            resolve(all.result as string[]);
          };
        };
      }),
    name,
  );
}

test.describe("browser database back end", () => {
  test("meets the storage contract of every back end", async ({ page, harnessUrl }) => {
    await page.goto(harnessUrl);
    expect(await page.evaluate(() => window.harness.runStorageContract())).toEqual([]);
  });

  test("keeps records and tags across a reload, in id order, in the database lanxi at version 2", async ({ page, harnessUrl }) => {
    await page.goto(harnessUrl);
    await page.evaluate(
      async ({ a, b, c, tag }) => {
        const store = new window.harness.BrowserDatabaseStore();
        await store.put(b);
        await store.putMany([c, a]);
        await store.putTags([tag]);
        await store.putTags([]);
      },
      { a: record("rec.a"), b: record("rec.b"), c: record("rec.c"), tag },
    );
    await page.reload();
    const read = await page.evaluate(async () => {
      const store = new window.harness.BrowserDatabaseStore();
      const all = await store.all();
      const first = await store.get("rec.a");
      if (first) first.content = "changed after reading";
      const database = await window.harness.openDatabase();
      return {
        ids: all.map((entry) => entry.id),
        again: (await store.get("rec.a"))?.content,
        missing: await store.get("rec.none"),
        tags: await store.allTags(),
        name: database.name,
        version: database.version,
        stores: [...database.objectStoreNames],
      };
    });
    expect(read).toEqual({
      ids: ["rec.a", "rec.b", "rec.c"],
      again: "内容 rec.a",
      missing: null,
      tags: [tag],
      name: "lanxi",
      version: 2,
      stores: ["records", "tags"],
    });
  });

  test("replaceAll leaves exactly the given records; a failing batch writes none of it", async ({ page, harnessUrl }) => {
    await page.goto(harnessUrl);
    const result = await page.evaluate(
      async ({ records }) => {
        const store = new window.harness.BrowserDatabaseStore();
        await store.putMany(records);
        await store.replaceAll(records.slice(2));
        const afterReplace = (await store.all()).map((entry) => entry.id);
        const broken = [{ ...records[0], id: "rec.new" }, { content: "no id" }] as unknown as typeof records;
        const failure = await store.putMany(broken).then(
          () => "no error",
          (error: Error) => error.name,
        );
        return { afterReplace, failure, afterFailure: (await store.all()).map((entry) => entry.id) };
      },
      { records: [record("rec.a"), record("rec.b"), record("rec.c")] },
    );
    expect(result).toEqual({ afterReplace: ["rec.c"], failure: "DataError", afterFailure: ["rec.c"] });
  });

  test("a versioned deployment copies the old database's own records and tags on first open", async ({ page, harnessUrl }) => {
    await page.goto(harnessUrl);
    await seedDatabase(page, "lanxi", 1, [record("rec.own"), record("stress.0001"), record("rec.gone", { deleted_at: "2026-02-01T00:00:00.000Z" })], [tag]);
    const read = await page.evaluate(async () => {
      const store = new window.harness.BrowserDatabaseStore(() => window.harness.openDatabase("lanxi--v1.0.3"));
      return { ids: (await store.all()).map((entry) => entry.id), tags: await store.allTags() };
    });
    expect(read).toEqual({ ids: ["rec.gone", "rec.own"], tags: [tag] });
    expect(await storedIds(page, "lanxi")).toEqual(["rec.gone", "rec.own", "stress.0001"]);
  });

  test("the migration leaves a deployment database that already holds records alone, and reads an old one without tags", async ({ page, harnessUrl }) => {
    await page.goto(harnessUrl);
    await seedDatabase(page, "lanxi", 1, [record("rec.old")], null);
    await seedDatabase(page, "lanxi--v1.0.9", 2, [record("rec.mine")], []);
    const ids = await page.evaluate(async () => {
      const filled = new window.harness.BrowserDatabaseStore(() => window.harness.openDatabase("lanxi--v1.0.9"));
      const fresh = new window.harness.BrowserDatabaseStore(() => window.harness.openDatabase("lanxi--v2.0.0"));
      return { filled: (await filled.all()).map((entry) => entry.id), fresh: (await fresh.all()).map((entry) => entry.id), tags: await fresh.allTags() };
    });
    expect(ids).toEqual({ filled: ["rec.mine"], fresh: ["rec.old"], tags: [] });
  });
});

const built = resolve(import.meta.dirname, "../../build/interface");
const types: { [extension: string]: string } = { ".html": "text/html", ".js": "text/javascript", ".css": "text/css" };

/** A blank page of the interface's origin, to prepare storage before the interface runs. */
async function openBlank(page: Page) {
  await page.route("**/blank", (route) => route.fulfill({ contentType: "text/html", body: "<!doctype html><title>blank</title>" }));
  await page.goto("/blank");
}

test.describe("start-up in a time zone west of UTC", () => {
  test.use({ timezoneId: "America/New_York" });

  test("the list counts the stored live records, and start-up corrects a day-precision time", async ({ page }) => {
    await skipBuiltinSeeding(page);
    await openBlank(page);
    await seedDatabase(
      page,
      "lanxi",
      2,
      [record("rec.a", { occurred_at: "2026-03-05T00:00:00.000Z" }), record("rec.b"), record("rec.gone", { deleted_at: "2026-02-01T00:00:00.000Z" })],
      [],
    );
    await page.goto("/");
    await expect(page.locator(".page-header-count")).toHaveText("2条");
    const corrected = await page.evaluate(
      () =>
        new Promise<string>((resolve) => {
          const request = indexedDB.open("lanxi");
          request.onsuccess = () => {
            const get = request.result.transaction("records").objectStore("records").get("rec.a");
            get.onsuccess = () => resolve(get.result.occurred_at);
          };
        }),
    );
    expect(corrected).toBe("2026-03-04T12:00:00.000Z");
    await page.reload();
    await expect(page.locator(".page-header-count")).toHaveText("2条");
  });
});

test.describe("start-up on the browser database", () => {
  test("a page under /lanxiweb/v1.0.3/ uses its own database and brings the old one's records over", async ({ page }) => {
    await skipBuiltinSeeding(page, "--v1.0.3");
    await page.route("**/lanxiweb/v1.0.3/**", (route) => {
      const path = new URL(route.request().url()).pathname.replace("/lanxiweb/v1.0.3/", "") || "index.html";
      return route.fulfill({ contentType: types[extname(path)] ?? "application/octet-stream", body: readFileSync(resolve(built, path)) });
    });
    await openBlank(page);
    await seedDatabase(page, "lanxi", 2, [record("rec.own"), record("stress.1")], [tag]);
    await page.goto("/lanxiweb/v1.0.3/index.html");
    await expect(page.locator(".page-header-count")).toHaveText("1条");
    expect(await storedIds(page, "lanxi--v1.0.3")).toEqual(["rec.own"]);
  });

  test("a page without IndexedDB shows the storage error screen, whose retry reloads", async ({ page }) => {
    await page.addInitScript(() => {
      Object.defineProperty(window, "indexedDB", { value: undefined, configurable: true });
    });
    await page.goto("/");
    await expect(page.getByRole("heading", { name: "本地存储打不开" })).toBeVisible();
    await expect(page.getByText("记录存在这台设备的浏览器数据库里，现在打不开。可能是无痕/隐私模式、浏览器禁用了本地存储， 或存储空间满了。")).toBeVisible();
    await expect(page.getByText("你的数据不会上传，也不会被自动清空。请先不要清除站点数据；换普通窗口 / 浏览器再试。")).toBeVisible();
    await expect(page.getByText("技术信息：浏览器没有 IndexedDB")).toBeVisible();
    await expect(page.getByRole("navigation", { name: "主导航" })).toHaveCount(0);
    const reloaded = page.waitForEvent("load");
    await page.getByRole("button", { name: "重试" }).click();
    await reloaded;
    await expect(page.getByText("技术信息：浏览器没有 IndexedDB")).toBeVisible();
  });
});
