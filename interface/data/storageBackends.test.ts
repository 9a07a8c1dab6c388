import { describe, test } from "vitest";
import { storageBackendContract } from "../../tests/contract/storageBackend";
import { FakeHost } from "../../tests/fixtures/fakeHost";
import { DesktopDocumentStore } from "./desktopDocumentStore";
import { MemoryStore } from "./memoryStore";
import type { StorageBackend } from "./repository";

// The browser database runs the same cases in Chromium (tests/browser/storage.test.ts).
const backends: [string, () => StorageBackend][] = [
  ["MemoryStore", () => new MemoryStore()],
  ["DesktopDocumentStore", () => new DesktopDocumentStore(new FakeHost())],
];

describe.each(backends)("%s meets the storage contract", (_name, make) => {
  test.each(storageBackendContract.map((entry) => [entry.name, entry] as const))("%s", async (_case, entry) => {
    await entry.run(make());
  });
});
