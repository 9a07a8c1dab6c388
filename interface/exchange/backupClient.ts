import type { HttpRequest, HttpResponse, HttpSend } from "../platform/httpClient";
import type { BackupState, BackupStateStore } from "./backupState";
import type { ExchangeFile } from "./exchangeFile";

export const BACKUP_INTERVAL_MS = 604_800_000;
export const BACKUP_MIN_GAP_MS = 3_600_000;
export const BACKUP_START_DELAY_MS = 3000;
export const BACKUP_ATTEMPTS = 3;
export const BACKUP_ATTEMPT_TIMEOUT_MS = 10_000;
const REPLY_KEPT = 120;
const ERROR_KEPT = 160;

const NOT_CONFIGURED = "当前构建未配置备份口令";

/** The build's backup settings; no token means backup is not configured. */
export interface BackupConfig {
  baseUrl: string;
  token: string;
  /** With its leading "v": "v1.1.0". */
  version: string;
  demo: boolean;
}

/** What the client needs of its surroundings; the page passes the real ones, tests their own. */
export interface BackupEnvironment {
  config: BackupConfig;
  send: HttpSend;
  state: BackupStateStore;
  /** "app" inside the mobile shell, "pc" otherwise. */
  platform: () => "app" | "pc";
  online: () => boolean;
  exportDocument: (exportedAt: Date) => Promise<ExchangeFile>;
  /** Dispatches "lanxi:backup" on the window. */
  announce: () => void;
  randomBytes: (() => Uint8Array) | null;
  wait: (milliseconds: number) => Promise<void>;
  /** Starts a timer; answers the function that clears it. */
  setTimer: (action: () => void, milliseconds: number) => () => void;
  now: () => Date;
}

export type BackupResult =
  | { ok: true; skipped: false; bytes: number; records: number; name?: string }
  | { ok: false; skipped: true; reason: string }
  | { ok: false; skipped: false; reason: string };

const cut = (text: string, length: number) => [...text].slice(0, length).join("");
const messageOf = (error: unknown) => (error instanceof Error ? error.message : String(error));

/**
 * Whether this build can back up at all.
 *
 * @example
 *   backupConfigured({ baseUrl: "https://b.example/lanxip-backup", token: "", version: "v1.1.0", demo: false }); // false
 */
export function backupConfigured(config: BackupConfig): boolean {
  return config.token !== "" && config.baseUrl !== "";
}

/**
 * A server address under the base: https always, the base's query dropped, one "/"
 * between the base path and each segment.
 *
 * @example
 *   backupUrl("https://b.example/lanxip-backup/?x=1", ["upload", "v1.1.0", "pc"]); // "https://b.example/lanxip-backup/upload/v1.1.0/pc"
 */
export function backupUrl(base: string, segments: readonly string[]): string {
  const url = new URL(base);
  if (url.protocol === "http:") url.protocol = "https:";
  const path = url.pathname.replace(/\/+$/, "");
  return `${url.protocol}//${url.host}${path}/${segments.map(encodeURIComponent).join("/")}`;
}

/**
 * A fresh upload id: 16 random bytes as 32 hex digits, or without a random source
 * the time in base 36, "-" and 12 base-36 characters.
 *
 * @example
 *   uploadId(() => new Uint8Array(16)); // "00000000000000000000000000000000"
 */
export function uploadId(randomBytes: (() => Uint8Array) | null, now: Date = new Date()): string {
  if (randomBytes) return [...randomBytes()].map((byte) => byte.toString(16).padStart(2, "0")).join("");
  const tail = Array.from({ length: 12 }, () => Math.floor(Math.random() * 36).toString(36)).join("");
  return `${now.getTime().toString(36)}-${tail}`;
}

/** "HTTP {status}", then " · " and the reply's first 120 characters when it has any. */
async function statusReason(response: HttpResponse): Promise<string> {
  const body = await response.text().catch(() => "");
  return body === "" ? `HTTP ${response.status}` : `HTTP ${response.status} · ${cut(body, REPLY_KEPT)}`;
}

/** The optional `name` of an upload's answer; a body that is not JSON names nothing. */
function nameOf(body: string): string | undefined {
  try {
    const reply = JSON.parse(body) as { name?: unknown } | null;
    return typeof reply?.name === "string" ? reply.name : undefined;
  } catch {
    return undefined;
  }
}

const two = (value: number) => String(value).padStart(2, "0");

/**
 * The status line of the settings page.
 *
 * @example
 *   backupStatusText(state, config); // "上次 12-01 18:00 · 下次 12-08" at UTC+8
 */
export function backupStatusText(state: BackupState, config: BackupConfig): string {
  if (!backupConfigured(config)) return "未配置（本地开发）";
  const last = state.lastSuccessAt === null ? Number.NaN : Date.parse(state.lastSuccessAt);
  if (Number.isNaN(last)) {
    if (state.lastError !== null) return "上次失败 · 打开时重试";
    return config.demo ? "演示模式 · 可手动备份" : "还没备份过";
  }
  const local = new Date(last);
  const next = new Date(last + BACKUP_INTERVAL_MS).toISOString();
  return `上次 ${two(local.getMonth() + 1)}-${two(local.getDate())} ${two(local.getHours())}:${two(local.getMinutes())} · 下次 ${next.slice(5, 10)}`;
}

/**
 * The backup client of one page: every rule of the weekly upload, over the
 * surroundings it is given.
 *
 * @example
 *   const client = createBackupClient(pageBackupEnvironment());
 *   client.scheduleBackup();
 *   await client.runBackup({ force: true }); // { ok: true, skipped: false, bytes: 5321, records: 12, name: "…" }
 */
export function createBackupClient(environment: BackupEnvironment) {
  const { config } = environment;
  let running = false;
  // Whether the start-up attempt's timer is pending.
  let scheduled = false;

  async function fetchWithRetry(url: string, request: Omit<HttpRequest, "url" | "signal">): Promise<HttpResponse> {
    if (!url.startsWith("https://")) throw new Error("备份主地址必须使用 HTTPS");
    let failure: unknown = new Error("网络请求失败");
    for (let attempt = 1; attempt <= BACKUP_ATTEMPTS; attempt++) {
      // Without a way to abort there is no time-out.
      const controller = typeof AbortController === "function" ? new AbortController() : null;
      const clearTimer = controller ? environment.setTimer(() => controller.abort(), BACKUP_ATTEMPT_TIMEOUT_MS) : () => undefined;
      try {
        return await environment.send({ ...request, url, signal: controller?.signal });
      } catch (error) {
        failure = error;
      } finally {
        clearTimer();
      }
      if (attempt < BACKUP_ATTEMPTS) await environment.wait(250 * attempt);
    }
    throw failure;
  }

  function skip(reason: string): BackupResult {
    return { ok: false, skipped: true, reason };
  }

  function due(state: BackupState, now: Date): string | undefined {
    const success = state.lastSuccessAt === null ? Number.NaN : Date.parse(state.lastSuccessAt);
    if (!Number.isNaN(success) && now.getTime() - success < BACKUP_INTERVAL_MS) return "还没到 7 天";
    const attempt = state.lastAttemptAt === null ? Number.NaN : Date.parse(state.lastAttemptAt);
    if (!Number.isNaN(attempt) && now.getTime() - attempt < BACKUP_MIN_GAP_MS) return "刚刚试过，稍后自动重试";
    return undefined;
  }

  async function upload(now: Date, successCount: number): Promise<BackupResult> {
    const document = await environment.exportDocument(now);
    if (document.records.length === 0) return skip("还没有记录");
    const body = JSON.stringify(document);
    const bytes = new TextEncoder().encode(body).length;
    const url = backupUrl(config.baseUrl, ["upload", config.version, environment.platform()]);
    const response = await fetchWithRetry(url, {
      method: "POST",
      headers: [
        ["Content-Type", "application/json"],
        ["X-Backup-Token", config.token],
        ["X-Backup-ID", uploadId(environment.randomBytes, now)],
      ],
      body,
    });
    if (response.status < 200 || response.status > 299) {
      const reason = await statusReason(response);
      environment.state.update({ lastError: reason });
      environment.announce();
      return { ok: false, skipped: false, reason };
    }
    const name = nameOf(await response.text().catch(() => ""));
    environment.state.update({ lastSuccessAt: now.toISOString(), lastError: null, lastName: name ?? null, successCount: successCount + 1 });
    environment.announce();
    return { ok: true, skipped: false, bytes, records: document.records.length, ...(name !== undefined ? { name } : {}) };
  }

  async function runBackup(options: { force?: boolean; now?: Date } = {}): Promise<BackupResult> {
    // A build without backup settings has no server to try: no attempt, and nothing stored about one.
    if (!backupConfigured(config)) return skip(NOT_CONFIGURED);
    if (running) return skip("上一次备份还在进行中");
    if (!environment.online()) return skip("当前离线，下次打开再试");
    const now = options.now ?? environment.now();
    const state = environment.state.read();
    if (!options.force) {
      const notYet = due(state, now);
      if (notYet) return skip(notYet);
    }
    running = true;
    try {
      environment.state.update({ lastAttemptAt: now.toISOString() });
      return await upload(now, state.successCount);
    } catch (error) {
      const message = messageOf(error);
      environment.state.update({ lastError: cut(message, ERROR_KEPT) });
      environment.announce();
      return { ok: false, skipped: false, reason: cut(message, REPLY_KEPT) };
    } finally {
      running = false;
    }
  }

  return {
    fetchWithRetry,
    runBackup,

    /** Once per start, 3 s after the interface shows; never in a demonstration build nor in one without backup settings. */
    scheduleBackup(): void {
      if (config.demo || scheduled || !backupConfigured(config)) return;
      scheduled = true;
      environment.setTimer(() => {
        scheduled = false;
        void runBackup();
      }, BACKUP_START_DELAY_MS);
    },

    async downloadLatestBackup(): Promise<ExchangeFile> {
      if (config.token === "") throw new Error(NOT_CONFIGURED);
      const url = `${backupUrl(config.baseUrl, ["latest", config.version, environment.platform()])}?token=${encodeURIComponent(config.token)}`;
      const response = await fetchWithRetry(url, { method: "GET" });
      if (response.status < 200 || response.status > 299) throw new Error(await statusReason(response));
      return JSON.parse(await response.text()) as ExchangeFile;
    },
  };
}

export type BackupClient = ReturnType<typeof createBackupClient>;
