import { afterEach, describe, expect, it, vi } from "vitest";
import { MemoryStore } from "../../data/memoryStore";
import type { RecordRepository } from "../../data/repository";
import { STORAGE_TIMEOUT_MS, probeStorage } from "./probeStorage";

afterEach(() => {
  vi.useRealTimers();
});

function failingWith(reason: unknown): RecordRepository {
  const store = new MemoryStore();
  store.readAll = () => Promise.reject(reason);
  return store;
}

const target = (repository: RecordRepository, hasIndexedDatabase = true) => ({
  hasIndexedDatabase: () => hasIndexedDatabase,
  repository: () => repository,
  timeoutMs: STORAGE_TIMEOUT_MS,
});

describe("probeStorage", () => {
  it.each([
    ["storage that opens", target(new MemoryStore()), { ok: true }],
    ["no indexed database", target(new MemoryStore(), false), { ok: false, detail: "浏览器没有 IndexedDB" }],
    ["a failing back end", target(failingWith(new Error("桌面数据文件 不是有效的 JSON"))), { ok: false, detail: "桌面数据文件 不是有效的 JSON" }],
    ["a host answering a bare text", target(failingWith("无法读取数据文件")), { ok: false, detail: "无法读取数据文件" }],
  ])("%s", async (_name, probeTarget, result) => {
    expect(await probeStorage(probeTarget)).toEqual(result);
  });

  it("gives up after 5000 ms on storage that never answers", async () => {
    vi.useFakeTimers();
    const never = new MemoryStore();
    never.readAll = () => new Promise(() => undefined);
    const probe = probeStorage(target(never));
    await vi.advanceTimersByTimeAsync(STORAGE_TIMEOUT_MS - 1);
    let settled = false;
    void probe.then(() => (settled = true));
    await Promise.resolve();
    expect(settled).toBe(false);
    await vi.advanceTimersByTimeAsync(1);
    expect(await probe).toEqual({ ok: false, detail: "打开本地存储超时" });
  });
});
