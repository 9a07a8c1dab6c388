import { describe, expect, test } from "vitest";
import { ApiError, EditorApi } from "./api";

interface Sent {
  url: string;
  init: RequestInit;
}

function apiAnswering(status: number, body: string) {
  const sent: Sent[] = [];
  const api = new EditorApi("./api", async (url, init) => {
    sent.push({ url, init });
    return new Response(body, { status });
  });
  return { api, sent };
}

describe("the editing API", () => {
  test("the token and the percent-encoded holder travel as headers; names are one path segment", async () => {
    const { api, sent } = apiAnswering(200, JSON.stringify({ etag: "e2" }));
    api.token = "a-long-random-edit-token";
    api.holder = "小林#3fa2";
    expect(await api.saveFile("a b/c", { format: "lanxi-kb" }, "e1")).toBe("e2");
    const [first] = sent;
    expect(first?.url).toBe("./api/files/a%20b%2Fc");
    expect(first?.init.headers).toEqual({
      "X-Edit-Token": "a-long-random-edit-token",
      "X-Holder": "%E5%B0%8F%E6%9E%97%233fa2",
      "Content-Type": "application/json",
    });
    expect(JSON.parse(String(first?.init.body))).toEqual({ content: { format: "lanxi-kb" }, etag: "e1", holder: "小林#3fa2" });
  });

  test("without a holder id there is no X-Holder, and a bodiless request no Content-Type", async () => {
    const { api, sent } = apiAnswering(200, "{}");
    api.token = "t";
    expect(await api.listFiles()).toEqual([]);
    expect(sent[0]?.init.headers).toEqual({ "X-Edit-Token": "t" });
  });

  test.each([
    [409, JSON.stringify({ error: "文件已被别人改过，请刷新后再改" }), "文件已被别人改过，请刷新后再改"],
    [401, JSON.stringify({ error: "口令不对" }), "口令不对"],
    [500, "<html>oops</html>", "请求失败（500）"],
    [404, JSON.stringify({ error: "" }), "请求失败（404）"],
    [400, "[1]", "请求失败（400）"],
  ])("status %i with %j fails with %j and keeps the status", async (status, body, message) => {
    const { api } = apiAnswering(status, body);
    const failure = await api.deleteFile("a").catch((error: unknown) => error);
    expect(failure).toBeInstanceOf(ApiError);
    expect([(failure as ApiError).message, (failure as ApiError).status]).toEqual([message, status]);
  });

  test("the file list keeps the entries it can read", async () => {
    const files = [
      { name: "a", records: 2, updated_at: "2026-10-24T08:30:00Z", lock: { holder: "小林#3fa2", expires_at: "x" } },
      { records: 1 },
      { name: "b", lock: null },
    ];
    const { api } = apiAnswering(200, JSON.stringify({ files }));
    expect(await api.listFiles()).toEqual([
      { name: "a", records: 2, updated_at: "2026-10-24T08:30:00Z", lock: { holder: "小林#3fa2" } },
      { name: "b", records: 0, updated_at: "", lock: null },
    ]);
  });

  test("the release on leaving outlives the page and ignores failures", async () => {
    const sent: Sent[] = [];
    const api = new EditorApi("./api", async (url, init) => {
      sent.push({ url, init });
      throw new TypeError("Failed to fetch");
    });
    api.token = "t";
    api.holder = "h#1";
    api.releaseLockOnLeave("notes");
    await Promise.resolve();
    expect(sent).toEqual([
      { url: "./api/files/notes/lock", init: { method: "DELETE", headers: { "X-Edit-Token": "t", "X-Holder": "h%231" }, keepalive: true } },
    ]);
  });
});
