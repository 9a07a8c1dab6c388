import type { ReadonlyRecord, Tag } from "../../interface/data/record";
import type { StorageBackend } from "../../interface/data/repository";
import { storedRecord } from "../fixtures/records";

/**
 * What every storage back end must do, whatever it stores in: one list of cases,
 * run by Vitest against the memory and desktop back ends and inside Chromium
 * against the browser database. The cases use no test framework, so that they run
 * in the page as they are; a broken promise throws with what differed.
 */
export interface BackendCase {
  name: string;
  run(backend: StorageBackend): Promise<void>;
}

function same(actual: unknown, expected: unknown, what: string): void {
  const [a, b] = [JSON.stringify(actual), JSON.stringify(expected)];
  if (a !== b) throw new Error(`${what}: expected ${b}, got ${a}`);
}

/** The back end's order is its own; the contract compares by id. */
const byId = (records: readonly ReadonlyRecord[]) => [...records].sort((x, y) => (x.id < y.id ? -1 : x.id > y.id ? 1 : 0));
const pairs = (records: readonly ReadonlyRecord[]) => byId(records).map((record) => [record.id, record.shu]);

const tag = (id: string, name: string): Tag => ({ id, name, color: null, created_at: "2026-01-01T00:00:00.000Z" });

export const storageBackendContract: readonly BackendCase[] = [
  {
    name: "starts empty and answers null for an unknown id",
    async run(backend) {
      same(await backend.all(), [], "all");
      same(await backend.get("rec.none"), null, "get");
      same(await backend.allTags(), [], "allTags");
    },
  },
  {
    name: "put inserts, and replaces the record with the same id",
    async run(backend) {
      await backend.put(storedRecord({ id: "rec.a" }));
      await backend.put(storedRecord({ id: "rec.b" }));
      await backend.put(storedRecord({ id: "rec.a", shu: 5, content: "改过" }));
      same(
        pairs(await backend.all()),
        [
          ["rec.a", 5],
          ["rec.b", 18],
        ],
        "all",
      );
      same((await backend.get("rec.a"))?.content, "改过", "get");
    },
  },
  {
    name: "putMany writes every record, the later of a repeated id winning",
    async run(backend) {
      await backend.put(storedRecord({ id: "rec.x" }));
      await backend.putMany([storedRecord({ id: "rec.n", shu: 1 }), storedRecord({ id: "rec.y" }), storedRecord({ id: "rec.n", shu: 2 })]);
      same(
        pairs(await backend.all()),
        [
          ["rec.n", 2],
          ["rec.x", 18],
          ["rec.y", 18],
        ],
        "all",
      );
      await backend.putMany([]);
      same((await backend.all()).length, 3, "after an empty putMany");
    },
  },
  {
    name: "replaceAll leaves exactly the given records and keeps the tags",
    async run(backend) {
      await backend.putMany([storedRecord({ id: "rec.a" }), storedRecord({ id: "rec.b" })]);
      await backend.putTags([tag("tag.1", "白鹭")]);
      await backend.replaceAll([storedRecord({ id: "rec.c" })]);
      same(pairs(await backend.all()), [["rec.c", 18]], "after replaceAll");
      await backend.replaceAll([]);
      same(await backend.all(), [], "after replaceAll([])");
      same(await backend.allTags(), [tag("tag.1", "白鹭")], "tags");
    },
  },
  {
    name: "keeps tombstones with every member",
    async run(backend) {
      const tombstone = storedRecord({ id: "rec.t", deleted_at: "2026-02-01T00:00:00.000Z", updated_at: "2026-02-01T00:00:00.000Z" });
      await backend.put(tombstone);
      same(await backend.get("rec.t"), tombstone, "get");
      same(await backend.all(), [tombstone], "all");
    },
  },
  {
    name: "hands out and stores copies, never its own values",
    async run(backend) {
      const original = storedRecord({ id: "rec.a", tag_ids: ["tag.1"] });
      await backend.put(original);
      original.tag_ids.push("tag.2");
      (await backend.get("rec.a"))?.tag_ids.push("tag.3");
      (await backend.all())[0]?.tag_ids.push("tag.4");
      same((await backend.get("rec.a"))?.tag_ids, ["tag.1"], "tag_ids");
      const label = tag("tag.1", "白鹭");
      await backend.putTags([label]);
      label.name = "改过";
      same((await backend.allTags())[0]?.name, "白鹭", "tag name");
    },
  },
  {
    name: "readAll walks what all answers, tombstones included, in the same order",
    async run(backend) {
      same(await backend.readAll(), [], "readAll of an empty store");
      await backend.putMany([
        storedRecord({ id: "rec.b" }),
        storedRecord({ id: "rec.t", deleted_at: "2026-02-01T00:00:00.000Z" }),
        storedRecord({ id: "rec.a" }),
      ]);
      await backend.put(storedRecord({ id: "rec.b", shu: 3 }));
      same(await backend.readAll(), await backend.all(), "readAll");
      await backend.replaceAll([storedRecord({ id: "rec.c" })]);
      await backend.put(storedRecord({ id: "rec.c", shu: 4 }));
      await backend.put(storedRecord({ id: "rec.d" }));
      same(
        pairs(await backend.readAll()),
        [
          ["rec.c", 4],
          ["rec.d", 18],
        ],
        "readAll after replaceAll and two puts",
      );
    },
  },
  {
    name: "the list readAll answers is the caller's, and a later change does not reach it",
    async run(backend) {
      await backend.putMany([storedRecord({ id: "rec.a" }), storedRecord({ id: "rec.b" })]);
      const list = (await backend.readAll()) as ReadonlyRecord[];
      list.splice(0, 1);
      same(
        pairs(await backend.readAll()),
        [
          ["rec.a", 18],
          ["rec.b", 18],
        ],
        "storage after the list was cut",
      );
      const before = await backend.readAll();
      await backend.put(storedRecord({ id: "rec.a", shu: 5 }));
      await backend.put(storedRecord({ id: "rec.c" }));
      same(
        pairs(before),
        [
          ["rec.a", 18],
          ["rec.b", 18],
        ],
        "the earlier list",
      );
      same(
        pairs(await backend.readAll()),
        [
          ["rec.a", 5],
          ["rec.b", 18],
          ["rec.c", 18],
        ],
        "a new list",
      );
    },
  },
  {
    name: "putTags inserts, replaces by id, and writes nothing for an empty list",
    async run(backend) {
      await backend.putTags([tag("tag.1", "白鹭"), tag("tag.2", "喜鹊")]);
      await backend.putTags([tag("tag.1", "白鹭群")]);
      await backend.putTags([]);
      const names = (await backend.allTags()).map((entry) => [entry.id, entry.name]).sort();
      same(
        names,
        [
          ["tag.1", "白鹭群"],
          ["tag.2", "喜鹊"],
        ],
        "tags",
      );
    },
  },
];
