import { test as base, expect, type Browser, type Page } from "@playwright/test";
import { startServer, type RunningServer } from "./server";

// Locks run out after 20 s on this server and the page renews every second, so a second
// page that becomes editable within a few seconds proves the first one released its lock.
const leaseSeconds = 20;
const heartbeatMs = 1000;

const test = base.extend<object, { server: RunningServer }>({
  server: [
    // eslint-disable-next-line no-empty-pattern -- Playwright reads the fixtures a fixture needs from its first parameter.
    async ({}, use) => {
      const server = await startServer(leaseSeconds);
      await use(server);
      await server.stop();
    },
    { scope: "worker" },
  ],
});

interface Visit {
  name?: string;
  token?: string;
}

/** A fresh browser profile on the editor page, signed in through storage unless told otherwise. */
async function openEditor(browser: Browser, server: RunningServer, { name = "甲", token = server.token }: Visit = {}): Promise<Page> {
  const context = await browser.newContext({ viewport: { width: 1280, height: 840 } });
  await context.addInitScript(
    ({ heartbeat, stored, who }) => {
      window.pingluTest = { heartbeatMs: heartbeat };
      if (stored && !localStorage.getItem("pinglu.token")) {
        localStorage.setItem("pinglu.token", stored);
        localStorage.setItem("pinglu.editor", who);
      }
    },
    { heartbeat: heartbeatMs, stored: token, who: name },
  );
  const page = await context.newPage();
  await page.goto(new URL("viewer.html", server.baseURL).href);
  return page;
}

function exchangeFile(records: unknown[], extra: Record<string, unknown> = {}) {
  return { format: "lanxi-kb", version: 1, exported_at: "2026-10-24T08:00:00.000Z", app_version: "v1.1.0", ...extra, records };
}

async function createFile(server: RunningServer, name: string, records: unknown[], extra?: Record<string, unknown>): Promise<void> {
  const created = await server.api("POST", "api/files", { name, content: exchangeFile(records, extra) });
  expect(created.status).toBe(201);
}

async function readRecords(server: RunningServer, name: string): Promise<Record<string, unknown>[]> {
  const file = await server.api("GET", `api/files/${name}`);
  return (file.body.content as { records: Record<string, unknown>[] }).records;
}

function fileEntry(page: Page, name: string) {
  return page.locator(".file", { hasText: name });
}

async function openFile(page: Page, name: string): Promise<void> {
  await fileEntry(page, name).click();
  await expect(page.locator(".bar-sub")).toContainText(name);
}

test("signing in: an empty token, a wrong one, then the right one; a reload keeps the session and the open file", async ({ browser, server }) => {
  await createFile(server, "signin-notes", [{ content: "晨间白鹭", shu: 7 }]);
  const page = await openEditor(browser, server, { token: "" });
  await expect(page.getByRole("status")).toHaveText("未登录");
  await expect(page.getByRole("heading", { name: "需要编辑口令" })).toBeVisible();
  await page.getByRole("button", { name: "进入" }).click();
  await expect(page.getByRole("alert")).toHaveText("请先输入口令");
  await page.getByLabel("编辑口令").fill("not-the-edit-token");
  await page.getByLabel("编辑口令").press("Enter");
  await expect(page.getByRole("alert")).toHaveText("口令不对");
  await page.getByLabel("编辑口令").fill(server.token);
  await page.getByLabel("你的名字").fill("小林");
  await page.getByRole("button", { name: "进入" }).click();
  await expect(page.getByRole("status")).toHaveText("已连接");
  await expect(page.getByText("还没有打开文件")).toBeVisible();
  await expect(page.getByRole("heading", { name: "未选择文件" })).toBeVisible();
  await expect(page.getByRole("button", { name: "新建记录" })).toBeDisabled();

  const stored = await page.evaluate(() => ({ ...localStorage }));
  expect(stored).toMatchObject({ "pinglu.token": server.token, "pinglu.editor": "小林" });
  expect(stored["pinglu.holder"]).toMatch(/^小林#[0-9a-f]{4}$/);
  expect(page.url()).not.toContain(server.token);

  await openFile(page, "signin-notes");
  await expect(page.getByRole("status")).toHaveText("已连接 · 可编辑");
  await expect(fileEntry(page, "signin-notes")).toContainText("1 条");
  await page.reload();
  await expect(page.locator(".bar-sub")).toHaveText("signin-notes");
  await expect(page.getByRole("heading", { name: "共 1 条" })).toBeVisible();
  expect(await page.evaluate(() => localStorage.getItem("pinglu.holder"))).toBe(stored["pinglu.holder"]);
  await page.context().close();
});

test("a stored token that the server refuses asks for a new one", async ({ browser, server }) => {
  const page = await openEditor(browser, server, { token: "an-old-token-no-longer-valid" });
  await expect(page.getByRole("alert")).toHaveText("口令失效，请重新输入");
  await expect(page.getByRole("status")).toHaveText("未登录");
  await expect(page.getByLabel("你的名字")).toHaveValue("甲");
  await page.context().close();
});

test("two people open one file: the second reads only until the first leaves", async ({ browser, server }) => {
  await createFile(server, "shared-notes", [{ content: "东南方来一只喜鹊", shu: 12 }]);
  const first = await openEditor(browser, server, { name: "甲" });
  await openFile(first, "shared-notes");
  await expect(first.getByRole("status")).toHaveText("已连接 · 可编辑");

  const second = await openEditor(browser, server, { name: "乙" });
  await expect(fileEntry(second, "shared-notes")).toContainText("甲 编辑中");
  await openFile(second, "shared-notes");
  await expect(second.locator(".notice")).toContainText(["「甲」正在编辑这份文件，你暂时只读"]);
  await expect(second.getByRole("status")).toHaveText("只读 · 他人在编辑");
  await expect(second.getByRole("button", { name: "新建记录" })).toBeDisabled();
  await expect(second.getByRole("button", { name: "删除文件" })).toBeDisabled();
  await expect(second.getByRole("button", { name: "导出" })).toBeEnabled();
  await second.getByRole("button", { name: /东南方来一只喜鹊/ }).click();
  await expect(second.getByRole("button", { name: "编辑", exact: true })).toBeDisabled();
  await expect(second.getByRole("button", { name: "删除", exact: true })).toBeDisabled();

  // Several heartbeats later the second page still reads only: the first one keeps renewing.
  await second.waitForTimeout(3 * heartbeatMs);
  await expect(second.getByRole("status")).toHaveText("只读 · 他人在编辑");

  await first.close();
  await expect(second.locator(".notice")).toContainText(["对方已离开，你可以编辑了"], { timeout: 5000 });
  await expect(second.getByRole("status")).toHaveText("已连接 · 可编辑");
  await expect(second.getByRole("button", { name: "新建记录" })).toBeEnabled();
  await expect(second.getByRole("button", { name: "编辑", exact: true })).toBeEnabled();
  await first.context().close();
  await second.context().close();
});

test("a save against a version someone else replaced shows the conflict and keeps the file as it was", async ({ browser, server }) => {
  await createFile(server, "stale-notes", [{ content: "檐下燕子", shu: 3 }]);
  const page = await openEditor(browser, server);
  await openFile(page, "stale-notes");
  await expect(page.getByRole("status")).toHaveText("已连接 · 可编辑");

  // The same holder saves from elsewhere (another tab of this browser), so the page's tag is stale.
  const holder = await page.evaluate(() => localStorage.getItem("pinglu.holder") ?? "");
  const current = await server.api("GET", "api/files/stale-notes");
  const replaced = exchangeFile([{ content: "别处改过", shu: 4 }]);
  const saved = await server.api("PUT", "api/files/stale-notes", { content: replaced, etag: current.body.etag, holder });
  expect(saved.status).toBe(200);

  await page.getByRole("button", { name: /檐下燕子/ }).click();
  await page.getByRole("button", { name: "编辑", exact: true }).click();
  await page.getByLabel("内容").fill("檐下两只燕子");
  await page.getByRole("button", { name: "保存" }).click();
  await expect(page.getByRole("dialog").getByRole("alert")).toHaveText("文件已被别人改过，请刷新后再改");
  expect(await readRecords(server, "stale-notes")).toEqual(replaced.records);
  await page.context().close();
});

test("records: a refused number writes nothing, a new record and an edit are saved, a delete leaves a tombstone", async ({ browser, server }) => {
  await createFile(
    server,
    "record-notes",
    [
      { id: "rec.1", content: "体术开奖，记下号码", shu: 9, source_id: "src.001", created_at: "2026-10-01T00:00:00.000Z", date: "2026-10-01" },
      { content: "坏数据", shu: 7.5 },
    ],
    { sources: [{ id: "src.001", text: "体术 03.07.12.21.33.05.09" }] },
  );
  const page = await openEditor(browser, server);
  await openFile(page, "record-notes");
  await expect(page.locator(".bar-sub")).toHaveText("record-notes · 跳过 1 条无效数据");

  await page.getByRole("button", { name: /体术开奖/ }).click();
  const draw = page.locator(".draw");
  await expect(draw).toContainText("中奖号码");
  await expect(draw.locator(".chip")).toHaveText("体术");
  await expect(draw.locator(".draw-numbers")).toHaveText("0307122133---0509");
  await expect(draw.locator(".draw-ball.own")).toHaveText("09");
  await expect(draw).toContainText("本条术号 09 的号码排序第 7 位");

  await page.getByRole("button", { name: "新建记录" }).click();
  const editor = page.getByRole("dialog", { name: "新建记录" });
  await editor.getByLabel("内容").fill("  桥头两人向北  ");
  await editor.getByLabel("术（数）").fill("101");
  await editor.getByRole("button", { name: "保存" }).click();
  await expect(editor.getByRole("alert")).toHaveText("术（数）只能是 0–100 的整数");
  expect(await readRecords(server, "record-notes")).toHaveLength(2);

  await editor.getByLabel("术（数）").fill("17");
  await editor.getByLabel("标签").fill("人、桥，北");
  await editor.getByRole("button", { name: "保存" }).click();
  await expect(editor).toBeHidden();
  await expect(page.getByRole("status")).toHaveText("已保存");
  const records = await readRecords(server, "record-notes");
  expect(records[2]).toMatchObject({ content: "桥头两人向北", shu: 17, tags: ["人", "桥", "北"], symbols: [], guas: [], deleted_at: null });
  expect(records[2]?.id).toMatch(/^web\.[0-9a-f]{12}$/);

  await page.getByRole("searchbox", { name: "搜索" }).fill("7");
  await expect(page.locator(".row .tier")).toHaveText(["数位含 7"]);
  await expect(page.getByRole("heading", { name: "共 1 条" })).toBeVisible();
  await page.getByRole("searchbox", { name: "搜索" }).fill("9");
  await expect(page.locator(".row .tier")).toHaveText(["术 = 9"]);
  await page.getByRole("button", { name: /体术开奖/ }).click();
  await page.getByRole("button", { name: "编辑", exact: true }).click();
  await page.getByRole("dialog", { name: "编辑记录" }).getByLabel("日期").fill("");
  await page.getByRole("dialog", { name: "编辑记录" }).getByRole("button", { name: "保存" }).click();
  await expect(page.getByRole("dialog")).toBeHidden();
  const edited = (await readRecords(server, "record-notes"))[0];
  expect(edited).toMatchObject({ id: "rec.1", source_id: "src.001", created_at: "2026-10-01T00:00:00.000Z" });
  expect(edited).not.toHaveProperty("date");

  await page.getByRole("searchbox", { name: "搜索" }).fill("");
  await page.getByRole("button", { name: /桥头两人向北/ }).click();
  await page.getByRole("button", { name: "删除", exact: true }).click();
  const confirm = page.getByRole("dialog", { name: "删除记录" });
  await expect(confirm).toContainText("删除后这条会留墓碑，其他设备同步后也会消失。确定删除？");
  await confirm.getByRole("button", { name: "确定" }).click();
  await expect(page.locator(".notice")).toContainText(["已删除"]);
  await expect(page.locator(".bar-sub")).toHaveText("record-notes · 已删除 1 条 · 跳过 1 条无效数据");
  expect((await readRecords(server, "record-notes"))[2]?.deleted_at).toEqual(expect.stringMatching(/^\d{4}-\d\d-\d\dT/));
  await page.context().close();
});

test("a field reached as the record editor opens keeps the focus, and typing there changes only that field", async ({ browser, server }) => {
  await createFile(server, "focus-notes", [{ id: "rec.1", content: "桥头两人向北", shu: 9, created_at: "2026-10-01T00:00:00.000Z", date: "2026-10-01" }]);
  const page = await openEditor(browser, server);
  await openFile(page, "focus-notes");
  await page.getByRole("button", { name: /桥头两人向北/ }).click();
  // The click, then the date field reached as soon as the box is on the page, before it has been painted.
  const edit = page.getByRole("button", { name: "编辑", exact: true });
  await edit.evaluate(async (button: HTMLElement) => {
    button.click();
    await Promise.resolve();
    document.querySelector<HTMLInputElement>('.record-form input[placeholder^="2026-11-17"]')?.focus();
  });
  await page.evaluate(() => new Promise((settled) => requestAnimationFrame(() => requestAnimationFrame(settled))));
  const editor = page.getByRole("dialog", { name: "编辑记录" });
  await expect(editor.getByLabel("日期")).toBeFocused();
  await page.keyboard.press("ControlOrMeta+a");
  await page.keyboard.press("Backspace");
  await expect(editor.getByLabel("内容")).toHaveValue("桥头两人向北");
  await expect(editor.getByLabel("日期")).toHaveValue("");
  await page.context().close();
});

test("a new file under the suggested name, an import, an export and a delete", async ({ browser, server }) => {
  const page = await openEditor(browser, server);
  await page.getByRole("button", { name: "新建", exact: true }).click();
  const ask = page.getByRole("dialog", { name: "新建文件" });
  const today = new Date().toISOString().slice(0, 10);
  await expect(ask.getByRole("textbox")).toHaveValue(`untitled-${today}`);
  await ask.getByRole("button", { name: "确定" }).click();
  await expect(page.locator(".notice")).toContainText([`已新建「untitled-${today}」`]);
  await expect(page.locator(".bar-sub")).toHaveText(`untitled-${today}`);
  await expect(page.getByText("没有相关记录")).toBeVisible();

  await page.getByRole("button", { name: "新建", exact: true }).click();
  await page.getByRole("dialog", { name: "新建文件" }).getByRole("textbox").fill("笔记 one");
  await page.getByRole("dialog", { name: "新建文件" }).getByRole("button", { name: "确定" }).click();
  await expect(page.locator(".notice")).toContainText(["文件名只能用字母、数字、下划线、短横线"]);

  const chooser = page.waitForEvent("filechooser");
  await page.getByRole("button", { name: "导入 JSON" }).click();
  await (await chooser).setFiles({ name: "不是导出.json", mimeType: "application/json", buffer: Buffer.from('{"format":"other"}') });
  await expect(page.locator(".notice")).toContainText(["这不是澄川札记的导出文件"]);

  const importing = page.waitForEvent("filechooser");
  await page.getByRole("button", { name: "导入 JSON" }).click();
  const imported = exchangeFile([{ content: "山中听到钟声", shu: 41 }]);
  await (await importing).setFiles({ name: "我的 笔记.JSON", mimeType: "application/json", buffer: Buffer.from(JSON.stringify(imported)) });
  const name = page.getByRole("dialog", { name: "导入为新文件" });
  await expect(name.getByRole("textbox")).toHaveValue("-----");
  await name.getByRole("textbox").fill("imported_notes");
  await name.getByRole("button", { name: "确定" }).click();
  await expect(page.locator(".notice")).toContainText(["已导入为「imported_notes」"]);
  await expect(page.getByText("山中听到钟声")).toBeVisible();

  const downloading = page.waitForEvent("download");
  await page.getByRole("button", { name: "导出" }).click();
  const download = await downloading;
  expect(download.suggestedFilename()).toBe("imported_notes.json");
  const path = await download.path();
  const { readFileSync } = await import("node:fs");
  const text = readFileSync(path, "utf8");
  expect(JSON.parse(text)).toEqual(imported);
  expect(text).toBe(JSON.stringify(imported, null, 2));

  await page.getByRole("button", { name: "删除文件" }).click();
  const confirm = page.getByRole("dialog", { name: "删除文件" });
  await expect(confirm).toContainText("把「imported_notes」移到服务器回收站？回收站里的文件不再出现在列表。");
  await confirm.getByRole("button", { name: "确定" }).click();
  await expect(page.getByText("还没有打开文件")).toBeVisible();
  await expect(fileEntry(page, "imported_notes")).toHaveCount(0);
  await expect(page.getByRole("status")).toHaveText("已连接");
  expect((await server.api("GET", "api/files/imported_notes")).status).toBe(404);
  await page.context().close();
});

test("long unbroken texts wrap or are cut with an ellipsis, and the page stays as wide as its window", async ({ browser, server }) => {
  const tag = `t${"g".repeat(1999)}`;
  const name = `long-${"n".repeat(59)}`;
  await createFile(server, name, [{ content: `燕子${"y".repeat(470)}`, shu: 42, tags: [tag], derivation: "d".repeat(900) }]);
  const page = await openEditor(browser, server);
  await openFile(page, name);
  await page.locator(".row-head").first().click();
  await expect(page.locator(".row-detail")).toBeVisible();
  const layout = await page.evaluate(() => {
    const box = (selector: string) => {
      const element = document.querySelector(selector);
      if (!element) throw new Error(`no ${selector}`);
      return element.getBoundingClientRect();
    };
    return {
      page: document.documentElement.scrollWidth,
      window: document.documentElement.clientWidth,
      chipRight: box(".row .chip").right,
      mainRight: box(".main-area").right,
      filesLeft: box(".file-list").left,
    };
  });
  expect(layout.page).toBeLessThanOrEqual(layout.window);
  expect(layout.chipRight).toBeLessThanOrEqual(layout.mainRight);
  expect(layout.mainRight).toBeLessThanOrEqual(layout.filesLeft);
  // Cut on its line, the name is whole on hover and in the detail.
  await expect(page.locator(".row .chip")).toHaveAttribute("title", tag);
  await expect(page.locator(".detail-list")).toContainText(tag);
  await page.context().close();
});

test("markup in a document or from the server is shown as text and runs nothing", async ({ browser, server }) => {
  const markup = "<img src=x onerror=alert(1)>";
  await createFile(server, "markup-notes", [{ content: markup, shu: 1, tags: ["<b>粗</b>"], derivation: "<script>alert(2)</script>" }]);
  const taken = await server.api("POST", "api/files/markup-notes/lock", { holder: "<img src=y onerror=alert(3)>#0001" });
  expect(taken.status).toBe(200);
  const page = await openEditor(browser, server);
  const dialogs: string[] = [];
  page.on("dialog", (dialog) => {
    dialogs.push(dialog.message());
    void dialog.dismiss();
  });
  await expect(fileEntry(page, "markup-notes")).toContainText("<img src=y onerror=alert(3)> 编辑中");
  await openFile(page, "markup-notes");
  await expect(page.locator(".notice")).toContainText(["「<img src=y onerror=alert(3)>」正在编辑这份文件，你暂时只读"]);
  await expect(page.locator(".row-content")).toHaveText(markup);
  await page.getByRole("button", { name: markup }).click();
  await expect(page.locator(".full-text").first()).toHaveText(markup);
  await expect(page.getByText("<script>alert(2)</script>")).toBeVisible();
  await expect(page.locator(".row .chip")).toHaveText("<b>粗</b>");
  expect(await page.locator("img, script:not([src]), b").count()).toBe(0);
  expect(dialogs).toEqual([]);
  await page.context().close();
});
