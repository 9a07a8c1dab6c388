import { describe, expect, test } from "vitest";
import { ApiError, EditorApi, type EditorFile, type OpenedFile } from "./api";
import { EditorSession, type EditorKey, type EditorStore } from "./session";

function memoryStore(initial: Partial<Record<EditorKey, string>> = {}): EditorStore & { values: () => Record<string, string> } {
  const values = new Map<EditorKey, string>(Object.entries(initial) as [EditorKey, string][]);
  return {
    values: () => Object.fromEntries(values),
    get: (key) => values.get(key) ?? null,
    set: (key, value) => void values.set(key, value),
    remove: (key) => void values.delete(key),
  };
}

/** A server in memory: each lock request answers the next status of `locks` (200 once they run out). */
class FakeApi extends EditorApi {
  files: EditorFile[] = [{ name: "notes", records: 1, updated_at: "2026-10-24T08:30:00.000Z", lock: null }];
  document: Record<string, unknown> = { format: "lanxi-kb", version: 1, records: [{ content: "白鹭", shu: 7 }] };
  locks: number[] = [];
  listFailure: Error | null = null;

  override async listFiles(): Promise<EditorFile[]> {
    if (this.listFailure) throw this.listFailure;
    return this.files;
  }
  override async readFile(): Promise<OpenedFile> {
    return { etag: "e1", content: structuredClone(this.document), lock: null };
  }
  override async takeLock(): Promise<void> {
    const status = this.locks.shift() ?? 200;
    if (status !== 200) throw new ApiError("「乙」正在编辑这份文件", status);
  }
  override async releaseLock(): Promise<void> {}
}

function session(api: FakeApi, store = memoryStore({ "pinglu.token": "t".repeat(20), "pinglu.editor": "甲" })) {
  const notices: string[] = [];
  const ask = { prompt: async () => null, confirm: async () => false };
  const editor = new EditorSession({ api, store, ask, notify: (text) => notices.push(text), heartbeatMs: 3_600_000, random: () => "abcdef012345" });
  return { editor, notices, store };
}

describe("the heartbeat", () => {
  test("a 409 while editable turns the page read-only; a later success makes it editable with the other's saved version", async () => {
    const api = new FakeApi();
    const { editor, notices } = session(api);
    await editor.start();
    await editor.openFile("notes");
    expect([editor.state.readOnly, editor.state.status]).toEqual([false, "已连接 · 可编辑"]);

    api.locks = [409];
    await editor.beat();
    expect([editor.state.readOnly, editor.state.status]).toEqual([true, "只读 · 他人在编辑"]);
    expect(notices.at(-1)).toBe("这份文件正在被别人编辑，你暂时只读");

    api.locks = [500];
    await editor.beat();
    expect(editor.state.readOnly).toBe(true);

    api.document = {
      format: "lanxi-kb",
      version: 1,
      records: [
        { content: "白鹭", shu: 7 },
        { content: "乙加的", shu: 8 },
      ],
    };
    await editor.beat();
    expect([editor.state.readOnly, editor.state.status, editor.state.derived.rows.length]).toEqual([false, "已连接 · 可编辑", 2]);
    expect(notices.at(-1)).toBe("对方已离开，你可以编辑了");
    editor.leave();
  });

  test("opening under a 409 reads only with its notice", async () => {
    const api = new FakeApi();
    api.locks = [409];
    const { editor, notices } = session(api);
    await editor.start();
    await editor.openFile("notes");
    expect([editor.state.readOnly, editor.state.status]).toEqual([true, "只读 · 他人在编辑"]);
    expect(notices).toEqual(["这份文件正在被别人编辑，你暂时只读"]);
    expect(await editor.saveRecord({ content: "x", shu: "1", date: "", tags: "", symbols: "", guas: "", derivation: "" }, null)).toBe(
      "这份文件正在被别人编辑，不能保存",
    );
  });
});

describe("starting", () => {
  test("a last file that is no longer listed is forgotten; the holder id is made for the name", async () => {
    const store = memoryStore({ "pinglu.token": "t".repeat(20), "pinglu.editor": "甲", "pinglu.lastFile": "gone", "pinglu.holder": "乙#0001" });
    const { editor } = session(new FakeApi(), store);
    await editor.start();
    expect(editor.state.fileName).toBeNull();
    expect(store.values()).toEqual({ "pinglu.token": "t".repeat(20), "pinglu.editor": "甲", "pinglu.holder": "甲#abcd" });
  });

  test.each([
    [new ApiError("口令不对", 401), "口令失效，请重新输入"],
    [new TypeError("Failed to fetch"), "连不上服务器：Failed to fetch"],
  ])("a failed file list (%s) shows the sign-in panel with %j", async (failure, message) => {
    const api = new FakeApi();
    api.listFailure = failure;
    const { editor } = session(api);
    await editor.start();
    expect([editor.state.view, editor.state.status, editor.state.signInError]).toEqual(["signin", "未登录", message]);
    expect(api.token).toBe("");
  });
});
