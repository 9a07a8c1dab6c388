import { BrowserDatabaseStore } from "./browserDatabaseStore";
import { DesktopDocumentStore } from "./desktopDocumentStore";
import { hostBridge } from "../platform/hostBridge";
import { MemoryStore } from "./memoryStore";
import { withChangeSignal } from "./recordChanges";
import type { StorageBackend } from "./repository";

let chosen: StorageBackend | null = null;

/**
 * Whether this page has the Indexed Database API at all.
 *
 * @example
 *   hasIndexedDatabase(); // false in Node, true in Chromium
 */
export function hasIndexedDatabase(): boolean {
  return typeof indexedDB !== "undefined" && indexedDB !== null;
}

function chooseBackend(): StorageBackend {
  const host = hostBridge();
  if (host) return new DesktopDocumentStore(host);
  if (!hasIndexedDatabase()) return new MemoryStore();
  return new BrowserDatabaseStore();
}

/**
 * The record store of this page, chosen on first use and kept for the page's
 * lifetime: the desktop back end inside the host, else the browser database, else
 * memory when the page has no indexed database. Its writes raise the change signal.
 *
 * @example
 *   const records = await getRepository().all();
 */
export function getRepository(): StorageBackend {
  chosen ??= withChangeSignal(chooseBackend());
  return chosen;
}

/**
 * The tag store; it follows the record store's choice.
 *
 * @example
 *   const tags = await getTagRepository().allTags();
 */
export function getTagRepository(): StorageBackend {
  return getRepository();
}

/**
 * Puts a back end in place of the page's choice, or forgets the choice with none;
 * tests use it to start each case from a fresh `MemoryStore`.
 *
 * @example
 *   replaceRepository(new MemoryStore());
 */
export function replaceRepository(backend: StorageBackend | null): void {
  chosen = backend && withChangeSignal(backend);
}
