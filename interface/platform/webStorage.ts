/** The part of Web Storage the interface uses: text under a key. */
export type TextStorage = Pick<Storage, "getItem" | "setItem">;

/** Where a caller's storage comes from: asked on every access, nothing when there is none. */
export type StorageSource = () => TextStorage | null | undefined;

/**
 * The page's local storage, or nothing where there is none. Merely reading
 * `localStorage` throws where the page may not use it (a sandboxed frame, some
 * private modes), so this never throws.
 *
 * @example
 *   pageStorage()?.getItem("lanxi.settings");
 */
export const pageStorage: StorageSource = () => {
  try {
    return globalThis.localStorage ?? undefined;
  } catch {
    return undefined;
  }
};

/**
 * The text stored under a key, or null when there is none or the storage refuses
 * to be read. Never throws.
 *
 * @example
 *   readStoredText("lanxi.settings"); // '{"theme":"pu","size":"normal"}' or null
 */
export function readStoredText(key: string, source: StorageSource = pageStorage): string | null {
  try {
    return source()?.getItem(key) ?? null;
  } catch {
    return null;
  }
}

/**
 * Stores a text under a key and answers whether it reached the storage: false when
 * there is no storage or it refused the write (full, private mode). Never throws.
 *
 * @example
 *   if (!writeStoredText("lanxi.settings", text)) keepForThisPage(text);
 */
export function writeStoredText(key: string, text: string, source: StorageSource = pageStorage): boolean {
  try {
    const target = source();
    if (!target) return false;
    target.setItem(key, text);
    return true;
  } catch {
    return false;
  }
}
