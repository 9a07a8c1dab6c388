import { describe, expect, test } from "vitest";
import type { HttpRequest, HttpResponse } from "../platform/httpClient";
import type { TextStorage } from "../platform/webStorage";
import { backupStatusText, backupUrl, createBackupClient, uploadId, type BackupConfig, type BackupEnvironment } from "./backupClient";
import { backupStateStore, type BackupState } from "./backupState";
import type { ExchangeFile } from "./exchangeFile";

const CONFIG: BackupConfig = {
  baseUrl: "https://backup.test/lanxip-backup/",
  token: "lanxibk-0123456789abcdef0123456789abcdef",
  version: "v1.1.0",
  demo: false,
};
const SUCCESS_AT = "2026-12-01T10:00:00.000Z";

const documentWith = (records: number): ExchangeFile =>
  ({
    format: "lanxi-kb",
    version: 1,
    exported_at: "",
    app_version: "v1.1.0",
    records: Array.from({ length: records }, (_, i) => ({ id: `rec.${i}`, content: "鸟", shu: 1 })),
  }) as unknown as ExchangeFile;

type Answer = HttpResponse | Error;
const reply = (status: number, body = ""): HttpResponse => ({ status, text: async () => body });

/** A page in miniature: a storage, a transport answering from a script, a clock, timers and waits that are recorded. */
function fakePage(
  options: {
    answers?: Answer[];
    send?: BackupEnvironment["send"];
    records?: number;
    state?: Partial<BackupState>;
    config?: Partial<BackupConfig>;
    online?: boolean;
  } = {},
) {
  const items = new Map<string, string>();
  const storage: TextStorage = { getItem: (key) => items.get(key) ?? null, setItem: (key, value) => void items.set(key, value) };
  const state = backupStateStore("v1.1.0", () => storage);
  if (options.state) state.update(options.state);
  const sent: HttpRequest[] = [];
  const waits: number[] = [];
  const timers: { action: () => void; ms: number; cleared: boolean }[] = [];
  const answers = [...(options.answers ?? [reply(200, '{"name":"20261208-abc.json"}')])];
  let announced = 0;
  const environment: BackupEnvironment = {
    config: { ...CONFIG, ...options.config },
    send:
      options.send ??
      (async (request) => {
        sent.push(request);
        const answer = answers.shift();
        if (answer === undefined) throw new Error("no answer scripted");
        if (answer instanceof Error) throw answer;
        return answer;
      }),
    state,
    platform: () => "pc",
    online: () => options.online ?? true,
    exportDocument: async () => documentWith(options.records ?? 2),
    announce: () => void (announced += 1),
    randomBytes: () => Uint8Array.from({ length: 16 }, (_, i) => i),
    wait: async (ms) => void waits.push(ms),
    setTimer: (action, ms) => {
      const timer = { action, ms, cleared: false };
      timers.push(timer);
      return () => void (timer.cleared = true);
    },
    now: () => new Date("2026-12-18T12:00:00.000Z"),
  };
  return { client: createBackupClient(environment), state, sent, waits, timers, announced: () => announced };
}

describe("runBackup", () => {
  test.each([
    ["a day short of a millisecond", "2026-12-08T09:59:59.999Z", { ok: false, skipped: true, reason: "还没到 7 天" }],
    ["seven days to the millisecond", "2026-12-08T10:00:00.000Z", { ok: true, skipped: false, records: 2, name: "20261208-abc.json" }],
  ])("after a success, %s later", async (_name, now, expected) => {
    const page = fakePage({ state: { lastSuccessAt: SUCCESS_AT, successCount: 4 } });
    expect(await page.client.runBackup({ now: new Date(now) })).toMatchObject(expected);
  });

  test("a success stores the time, the name and the count, clears the error, and announces", async () => {
    const page = fakePage({ state: { lastError: "HTTP 500", successCount: 4 } });
    const result = await page.client.runBackup({ now: new Date("2026-12-18T12:00:00.000Z") });
    expect(result).toMatchObject({ ok: true, bytes: expect.any(Number), records: 2 });
    expect(page.state.read()).toEqual({
      lastSuccessAt: "2026-12-18T12:00:00.000Z",
      lastAttemptAt: "2026-12-18T12:00:00.000Z",
      lastError: null,
      lastName: "20261208-abc.json",
      successCount: 5,
    });
    expect(page.announced()).toBe(1);
    const [request] = page.sent;
    expect(request?.url).toBe("https://backup.test/lanxip-backup/upload/v1.1.0/pc");
    expect(request?.headers).toEqual([
      ["Content-Type", "application/json"],
      ["X-Backup-Token", CONFIG.token],
      ["X-Backup-ID", "000102030405060708090a0b0c0d0e0f"],
    ]);
    expect(request?.body).toBe(JSON.stringify(documentWith(2)));
  });

  test("an attempt 30 minutes ago holds the automatic one back, but not a forced one", async () => {
    const page = fakePage({ state: { lastAttemptAt: "2026-12-18T11:30:00.000Z", lastSuccessAt: "2026-12-10T00:00:00.000Z" } });
    expect(await page.client.runBackup()).toEqual({ ok: false, skipped: true, reason: "刚刚试过，稍后自动重试" });
    expect(page.state.read().lastAttemptAt).toBe("2026-12-18T11:30:00.000Z");
    expect(await page.client.runBackup({ force: true })).toMatchObject({ ok: true });
  });

  test("an unreadable last success counts as due", async () => {
    const page = fakePage({ state: { lastSuccessAt: "gestern" } });
    expect(await page.client.runBackup()).toMatchObject({ ok: true });
  });

  test("an empty notebook is skipped after the attempt time is stored, without an event", async () => {
    const page = fakePage({ records: 0 });
    expect(await page.client.runBackup({ force: true })).toEqual({ ok: false, skipped: true, reason: "还没有记录" });
    expect(page.state.read().lastAttemptAt).toBe("2026-12-18T12:00:00.000Z");
    expect(page.sent).toHaveLength(0);
    expect(page.announced()).toBe(0);
  });

  test("offline skips before anything is stored", async () => {
    const page = fakePage({ online: false });
    expect(await page.client.runBackup({ force: true })).toEqual({ ok: false, skipped: true, reason: "当前离线，下次打开再试" });
    expect(page.state.read().lastAttemptAt).toBeNull();
  });

  test("an HTTP error keeps the first 120 characters of its body and is not retried", async () => {
    const body = "错".repeat(300);
    const page = fakePage({ answers: [reply(500, body)], state: { lastSuccessAt: "2026-12-01T00:00:00.000Z", successCount: 2 } });
    const result = await page.client.runBackup({ force: true });
    const reason = `HTTP 500 · ${"错".repeat(120)}`;
    expect(result).toEqual({ ok: false, skipped: false, reason });
    expect(page.sent).toHaveLength(1);
    expect(page.state.read()).toMatchObject({ lastError: reason, lastSuccessAt: "2026-12-01T00:00:00.000Z", successCount: 2 });
    expect(page.announced()).toBe(1);
  });

  test("a 200 answer that is not JSON is a success without a name", async () => {
    const page = fakePage({ answers: [reply(200, "<html>ok</html>")], state: { lastName: "old.json" } });
    const result = await page.client.runBackup({ force: true });
    expect(result.ok && "name" in result).toBe(false);
    expect(page.state.read().lastName).toBeNull();
  });

  test("three network failures wait 250 and 500 ms, keep one upload id, and fail with the last message", async () => {
    const long = `连接被重置 ${"x".repeat(200)}`;
    const page = fakePage({ answers: [new Error("第一次"), new Error("第二次"), new Error(long)] });
    const result = await page.client.runBackup({ force: true });
    expect(result).toEqual({ ok: false, skipped: false, reason: [...long].slice(0, 120).join("") });
    expect(page.waits).toEqual([250, 500]);
    expect(new Set(page.sent.map((request) => JSON.stringify(request.headers)))).toHaveProperty("size", 1);
    expect(page.state.read().lastError).toBe([...long].slice(0, 160).join(""));
    expect(page.timers.filter((timer) => timer.ms === 10_000).every((timer) => timer.cleared)).toBe(true);
  });

  test("a second run while one is running is skipped", async () => {
    let answer: (response: HttpResponse) => void = () => undefined;
    const slow = fakePage({ send: () => new Promise<HttpResponse>((resolve) => (answer = resolve)) }).client;
    const first = slow.runBackup({ force: true });
    await new Promise((resolve) => setTimeout(resolve, 0));
    expect(await slow.runBackup({ force: true })).toEqual({ ok: false, skipped: true, reason: "上一次备份还在进行中" });
    answer(reply(200, "{}"));
    expect(await first).toMatchObject({ ok: true });
  });
});

describe("fetchWithRetry and downloadLatestBackup", () => {
  test("an address that is not https is refused before any attempt", async () => {
    const page = fakePage();
    await expect(page.client.fetchWithRetry("http://backup.test/x", { method: "GET" })).rejects.toThrow("备份主地址必须使用 HTTPS");
    expect(page.sent).toHaveLength(0);
  });

  test("the latest backup is asked for with the token in its query, and an error status fails", async () => {
    const page = fakePage({ answers: [reply(200, '{"format":"lanxi-kb"}'), reply(404, "没有备份")] });
    expect(await page.client.downloadLatestBackup()).toEqual({ format: "lanxi-kb" });
    expect(page.sent[0]?.url).toBe(`https://backup.test/lanxip-backup/latest/v1.1.0/pc?token=${CONFIG.token}`);
    await expect(page.client.downloadLatestBackup()).rejects.toThrow("HTTP 404 · 没有备份");
    await expect(fakePage({ config: { token: "" } }).client.downloadLatestBackup()).rejects.toThrow("当前构建未配置备份口令");
  });
});

test.each([
  ["no token", { token: "" }],
  ["no base address", { baseUrl: "" }],
])("a build with %s makes no attempt, forced or not, and stores nothing about one", async (_name, config) => {
  const page = fakePage({ config });
  const stateBefore = page.state.read();
  page.client.scheduleBackup();
  expect(page.timers).toEqual([]);
  expect(await page.client.runBackup({ force: true })).toEqual({ ok: false, skipped: true, reason: "当前构建未配置备份口令" });
  expect(page.sent).toEqual([]);
  expect(page.state.read()).toEqual(stateBefore);
  expect(page.announced()).toBe(0);
});

describe("scheduleBackup", () => {
  test("schedules one attempt 3 s after start however often it is asked, and none in a demonstration build", () => {
    const page = fakePage();
    page.client.scheduleBackup();
    page.client.scheduleBackup();
    expect(page.timers.map((timer) => timer.ms)).toEqual([3000]);
    const demo = fakePage({ config: { demo: true } });
    demo.client.scheduleBackup();
    expect(demo.timers).toEqual([]);
  });
});

describe("the pieces", () => {
  test.each([
    [{}, CONFIG, "还没备份过"],
    [{}, { ...CONFIG, demo: true }, "演示模式 · 可手动备份"],
    [{ lastError: "HTTP 500" }, CONFIG, "上次失败 · 打开时重试"],
    [{}, { ...CONFIG, token: "" }, "未配置（本地开发）"],
  ])("status %j reads as its line", (state, config, expected) => {
    expect(backupStatusText({ lastSuccessAt: null, lastAttemptAt: null, lastError: null, lastName: null, successCount: 0, ...state }, config)).toBe(expected);
  });

  test("the status after a success names the last time in local time and the next day in UTC", () => {
    const text = backupStatusText(
      { lastSuccessAt: "2026-12-01T23:30:00.000Z", lastAttemptAt: null, lastError: "HTTP 500", lastName: null, successCount: 1 },
      CONFIG,
    );
    const local = new Date("2026-12-01T23:30:00.000Z");
    const pad = (value: number) => String(value).padStart(2, "0");
    expect(text).toBe(`上次 ${pad(local.getMonth() + 1)}-${pad(local.getDate())} ${pad(local.getHours())}:${pad(local.getMinutes())} · 下次 12-08`);
  });

  test.each([
    ["https://b.test/lanxip-backup", "https://b.test/lanxip-backup/upload/v1.1.0/app"],
    ["https://b.test/lanxip-backup///?secret=1", "https://b.test/lanxip-backup/upload/v1.1.0/app"],
    ["http://b.test:8443/base/", "https://b.test:8443/base/upload/v1.1.0/app"],
  ])("the base %s gives %s", (base, expected) => {
    expect(backupUrl(base, ["upload", "v1.1.0", "app"])).toBe(expected);
  });

  test("an upload id without a random source is the time in base 36, a dash and 12 characters", () => {
    expect(uploadId(null, new Date(1_000_000))).toMatch(/^lfls-[0-9a-z]{12}$/);
  });
});
