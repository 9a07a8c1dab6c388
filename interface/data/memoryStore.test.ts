import { describe, expect, it } from "vitest";
import { MemoryStore } from "./memoryStore";
import { storedRecord } from "../../tests/fixtures/records";

describe("MemoryStore", () => {
  it("keeps the order of first insertion and a replaced record's place", async () => {
    const store = new MemoryStore();
    await store.putMany([storedRecord({ id: "rec.b" }), storedRecord({ id: "rec.a" })]);
    await store.put(storedRecord({ id: "rec.b", shu: 99 }));
    expect((await store.all()).map((record) => [record.id, record.shu])).toEqual([
      ["rec.b", 99],
      ["rec.a", 18],
    ]);
    await store.replaceAll([storedRecord({ id: "rec.c" })]);
    expect((await store.all()).map((record) => record.id)).toEqual(["rec.c"]);
  });
});
