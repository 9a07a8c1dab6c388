import { describe, expect, it } from "vitest";
import { DesktopDocumentStore } from "./desktopDocumentStore";
import { newStoreDocument, type StoreDocument } from "./storeDocument";
import { FakeHost } from "../../tests/fixtures/fakeHost";
import { storedRecord } from "../../tests/fixtures/records";

const NOW = "2026-03-05T08:00:00.000Z";

const documentText = (records: unknown[] = [], extra: object = {}) =>
  JSON.stringify({ format: "lanxi-store", version: 1, records, tags: [], updated_at: "2026-01-01T00:00:00.000Z", ...extra });

const ids = (json: string) => (JSON.parse(json) as StoreDocument).records.map((record) => record.id);

describe("DesktopDocumentStore loading", () => {
  it.each([
    ["no files", null, null, []],
    ["an empty data file and no backup", "", null, []],
    ["a good data file", documentText([storedRecord({ id: "rec.main" })]), documentText([storedRecord({ id: "rec.bak" })]), ["rec.main"]],
    ["a damaged data file and a good backup", "{not json", documentText([storedRecord({ id: "rec.bak" })]), ["rec.bak"]],
    ["a foreign data file and a good backup", "{}", documentText([storedRecord({ id: "rec.bak" })]), ["rec.bak"]],
  ])("opens with %s", async (_name, main, backup, expected) => {
    const host = new FakeHost(main, backup);
    const store = new DesktopDocumentStore(host, () => NOW);
    expect((await store.all()).map((record) => record.id)).toEqual(expected);
    expect(host.saved).toEqual([]);
  });

  it.each([
    ["an empty JSON object and no backup", "{}", null, "桌面数据文件 不是澄川札记的桌面数据文件"],
    ["a damaged data file and a damaged backup", "{not json", "also not json", "桌面数据文件 不是有效的 JSON"],
    ["a wrong version and no backup", documentText([], { version: 2 }), null, "桌面数据文件 不是澄川札记的桌面数据文件"],
    ["no data file and an empty backup", null, "", "桌面数据文件与备份都无法使用"],
    ["no data file and an unusable backup", null, "[]", "桌面数据文件与备份都无法使用"],
  ])("refuses %s", async (_name, main, backup, message) => {
    const store = new DesktopDocumentStore(new FakeHost(main, backup), () => NOW);
    await expect(store.all()).rejects.toThrow(message);
  });

  it("fails with the host's message when load_store fails, and counts a failing backup read as none", async () => {
    await expect(new DesktopDocumentStore(new FakeHost(null, null, { load_store: "读取数据文件失败" })).all()).rejects.toThrow("读取数据文件失败");
    const noBackup = new FakeHost(null, null, { load_store_backup: "读取备份失败" });
    expect(await new DesktopDocumentStore(noBackup).all()).toEqual([]);
  });

  it("loads once and, after a failed load, fails every later operation with the same error at once", async () => {
    const host = new FakeHost("{}", null);
    const store = new DesktopDocumentStore(host, () => NOW);
    const first = await store.all().catch((error: unknown) => error);
    const second = await store.put(storedRecord()).catch((error: unknown) => error);
    expect(second).toBe(first);
    expect(host.calls).toEqual(["load_store", "load_store_backup"]);
  });

  it("keeps only the known members of a loaded document and writes them in order", async () => {
    const host = new FakeHost(JSON.stringify({ extra: 1, tags: [], records: [], version: 1, format: "lanxi-store" }));
    const store = new DesktopDocumentStore(host, () => NOW);
    await store.put(storedRecord({ id: "rec.a" }));
    // Every member a new document has, in its order: a member added to the document but not to its written parts shows here.
    expect(Object.keys(JSON.parse(host.saved[0] as string))).toEqual(Object.keys(newStoreDocument(NOW)));
    expect(Object.keys(newStoreDocument(NOW))).toEqual(["format", "version", "records", "tags", "updated_at"]);
  });
});

describe("DesktopDocumentStore writing", () => {
  it("writes nothing before the first change, then the whole document in compact JSON", async () => {
    const host = new FakeHost();
    const store = new DesktopDocumentStore(host, () => NOW);
    await store.all();
    await store.putMany([]);
    await store.putTags([]);
    expect(host.saved).toEqual([]);
    await store.put(storedRecord({ id: "rec.a" }));
    expect(host.saved).toEqual([documentText([storedRecord({ id: "rec.a" })], { updated_at: NOW })]);
  });

  it("queues two quick changes in order; when the first write fails the second still runs and carries both", async () => {
    const host = new FakeHost();
    const store = new DesktopDocumentStore(host, () => NOW);
    host.holdSaves = true;
    host.failNextSave = "写入数据文件失败";
    const first = store.put(storedRecord({ id: "rec.a" }));
    const second = store.put(storedRecord({ id: "rec.b" }));
    await new Promise((resolve) => setTimeout(resolve, 0));
    expect(host.calls.filter((call) => call === "save_store")).toHaveLength(1);
    host.releaseOneSave();
    await expect(first).rejects.toThrow("写入数据文件失败");
    await new Promise((resolve) => setTimeout(resolve, 0));
    host.releaseOneSave();
    await second;
    expect(host.saved.map(ids)).toEqual([["rec.a", "rec.b"]]);
    expect((await store.all()).map((record) => record.id)).toEqual(["rec.a", "rec.b"]);
  });

  it("lets the window close only once every change is written, those queued and those made while it waits", async () => {
    const host = new FakeHost();
    const store = new DesktopDocumentStore(host, () => NOW);
    host.holdSaves = true;
    const settle = () => new Promise((resolve) => setTimeout(resolve, 0));
    void store.put(storedRecord({ id: "rec.a" }));
    void store.putTags([{ id: "tag.1", name: "白鹭", color: null, created_at: NOW }]);
    let closed = false;
    void host.closing().then(() => (closed = true));
    await settle();
    host.releaseOneSave();
    await settle();
    // A change made while the window waits is waited for as well.
    const failing = store.replaceAll([storedRecord({ id: "rec.b" })]);
    host.releaseOneSave();
    await settle();
    expect(closed).toBe(false);
    host.failNextSave = "写入数据文件失败";
    host.releaseOneSave();
    await expect(failing).rejects.toThrow("写入数据文件失败");
    await settle();
    // A failed write does not hold the window for ever.
    expect(closed).toBe(true);
    expect(host.saved.map(ids)).toEqual([["rec.a"], ["rec.a"]]);
  });

  it("serialises each write as the document stood at its change", async () => {
    const host = new FakeHost();
    const store = new DesktopDocumentStore(host, () => NOW);
    host.holdSaves = true;
    const first = store.put(storedRecord({ id: "rec.a" }));
    const second = store.put(storedRecord({ id: "rec.b" }));
    await new Promise((resolve) => setTimeout(resolve, 0));
    host.releaseOneSave();
    await first;
    await new Promise((resolve) => setTimeout(resolve, 0));
    host.releaseOneSave();
    await second;
    expect(host.saved.map(ids)).toEqual([["rec.a"], ["rec.a", "rec.b"]]);
  });

  it("putMany with a repeated new id stores the later entry at the first one's place, in one write", async () => {
    const host = new FakeHost(documentText([storedRecord({ id: "rec.x" })]));
    const store = new DesktopDocumentStore(host, () => NOW);
    await store.putMany([storedRecord({ id: "rec.new", shu: 1 }), storedRecord({ id: "rec.y" }), storedRecord({ id: "rec.new", shu: 2 })]);
    expect((await store.all()).map((record) => [record.id, record.shu])).toEqual([
      ["rec.x", 18],
      ["rec.new", 2],
      ["rec.y", 18],
    ]);
    expect(host.saved).toHaveLength(1);
  });

  it("writes each change's document text exactly as JSON.stringify writes the whole document, after every kind of change", async () => {
    const record = (id: string, content: string) => storedRecord({ id, content });
    const host = new FakeHost(documentText([record("rec.a", "甲"), record("rec.b", "乙")]));
    const store = new DesktopDocumentStore(host, () => NOW);
    const tag = { id: "tag.1", name: '白"鹭\u2028', color: null, created_at: NOW };
    const steps: [string, () => Promise<void>, ReturnType<typeof record>[], (typeof tag)[]][] = [
      ["an edit", () => store.put(record("rec.b", "乙改")), [record("rec.a", "甲"), record("rec.b", "乙改")], []],
      ["a new record", () => store.put(record("rec.c", '丙 "引号" \\')), [record("rec.a", "甲"), record("rec.b", "乙改"), record("rec.c", '丙 "引号" \\')], []],
      [
        "an edit and a new record at once",
        () => store.putMany([record("rec.a", "甲改"), record("rec.d", "丁🐦")]),
        [record("rec.a", "甲改"), record("rec.b", "乙改"), record("rec.c", '丙 "引号" \\'), record("rec.d", "丁🐦")],
        [],
      ],
      [
        "a tag",
        () => store.putTags([tag]),
        [record("rec.a", "甲改"), record("rec.b", "乙改"), record("rec.c", '丙 "引号" \\'), record("rec.d", "丁🐦")],
        [tag],
      ],
      ["a replacement", () => store.replaceAll([record("rec.e", "戊")]), [record("rec.e", "戊")], [tag]],
      ["an edit after the replacement", () => store.put(record("rec.e", "戊改")), [record("rec.e", "戊改")], [tag]],
    ];
    for (const [name, change, records, tags] of steps) {
      await change();
      expect(host.saved.at(-1), name).toBe(JSON.stringify({ format: "lanxi-store", version: 1, records, tags, updated_at: NOW }));
    }
  });

  it("writes the same text when the records fill several blocks and changes touch some of them", async () => {
    const records = Array.from({ length: 700 }, (_, index) => storedRecord({ id: `rec.${index}`, shu: index % 101 }));
    const host = new FakeHost(documentText(records));
    const store = new DesktopDocumentStore(host, () => NOW);
    const changes = [[storedRecord({ id: "rec.300", content: "改" })], [storedRecord({ id: "rec.0", content: "首" }), storedRecord({ id: "rec.new" })]];
    for (const change of changes) {
      await store.putMany(change);
      for (const record of change) {
        const index = records.findIndex((stored) => stored.id === record.id);
        records[index < 0 ? records.length : index] = record;
      }
      expect(host.saved.at(-1)).toBe(documentText(records, { updated_at: NOW }));
    }
  });

  it("writes the whole document with its tags after replaceAll", async () => {
    const host = new FakeHost(documentText([storedRecord({ id: "rec.a" })]));
    const store = new DesktopDocumentStore(host, () => NOW);
    await store.putTags([{ id: "tag.1", name: "白鹭", color: null, created_at: NOW }]);
    await store.replaceAll([]);
    expect(JSON.parse(host.saved.at(-1) as string)).toMatchObject({ records: [], tags: [{ id: "tag.1" }] });
  });
});
