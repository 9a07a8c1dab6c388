import { expect, test, type Page } from "@playwright/test";
import { expectAccessible } from "../browser/accessibility";
import { startServer, type RunningServer } from "./server";

// The editor page's screens and layers under axe, in its light and its dark colour scheme.
let server: RunningServer;
test.beforeAll(async () => {
  server = await startServer(20);
  const records = [
    { id: "rec.1", content: "体术开奖，记下号码", shu: 9, source_id: "src.001", date: "2026-10-01", tags: ["开奖"], derivation: "九宫取九" },
    { content: "晨间白鹭向东", shu: 7, date: "2026-10-02" },
  ];
  const content = { format: "lanxi-kb", version: 1, sources: [{ id: "src.001", text: "体术 03.07.12.21.33.05.09" }], records };
  expect((await server.api("POST", "api/files", { name: "axe-notes", content })).status).toBe(201);
});
test.afterAll(() => server.stop());

async function openPage(page: Page, signedIn: boolean): Promise<void> {
  await page.addInitScript(
    ({ token }) => {
      if (token) localStorage.setItem("pinglu.token", token);
      localStorage.setItem("pinglu.editor", "甲");
    },
    { token: signedIn ? server.token : "" },
  );
  await page.goto(new URL("viewer.html", server.baseURL).href);
}

async function openFile(page: Page): Promise<void> {
  await openPage(page, true);
  await page.locator(".file", { hasText: "axe-notes" }).click();
  await expect(page.getByRole("status")).toHaveText("已连接 · 可编辑");
}

const shown: { name: string; open: (page: Page) => Promise<void>; layer?: string }[] = [
  {
    name: "the sign-in",
    open: async (page) => {
      await openPage(page, false);
      await expect(page.getByRole("heading", { name: "需要编辑口令" })).toBeVisible();
    },
  },
  { name: "the open file", open: openFile },
  {
    name: "an open row with its draw",
    open: async (page) => {
      await openFile(page);
      await page.getByRole("button", { name: /体术开奖/ }).click();
      await expect(page.locator(".draw")).toContainText("中奖号码");
    },
  },
  {
    name: "a search with its highlights",
    open: async (page) => {
      await openFile(page);
      await page.getByRole("searchbox", { name: "搜索" }).fill("7");
      await expect(page.locator("mark").first()).toBeVisible();
    },
  },
  {
    name: "the record editor",
    layer: "[role=dialog]",
    open: async (page) => {
      await openFile(page);
      await page.getByRole("button", { name: "新建记录" }).click();
      await page.getByRole("dialog", { name: "新建记录" }).getByRole("button", { name: "保存" }).click();
      await expect(page.getByRole("dialog").getByRole("alert")).toHaveText("内容不能为空");
    },
  },
];

for (const colorScheme of ["light", "dark"] as const) {
  test.describe(`in the ${colorScheme} scheme`, () => {
    test.beforeEach(({ page }) => page.emulateMedia({ colorScheme }));
    for (const { name, open, layer } of shown) {
      test(`${name} has no serious or critical axe violation`, async ({ page }) => {
        await open(page);
        await expectAccessible(page, layer);
      });
    }
  });
}
