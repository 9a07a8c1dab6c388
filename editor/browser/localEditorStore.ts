// The editor's one door to the browser's local storage. Storage that is unavailable
// (blocked, full) reads as empty and drops writes rather than stopping the page.

import type { EditorKey, EditorStore } from "../session";

export const localEditorStore: EditorStore = {
  get(key: EditorKey): string | null {
    try {
      return localStorage.getItem(key);
    } catch {
      return null;
    }
  },
  set(key: EditorKey, value: string): void {
    try {
      localStorage.setItem(key, value);
    } catch {
      // Without storage the page still works; the user signs in again next time.
    }
  },
  remove(key: EditorKey): void {
    try {
      localStorage.removeItem(key);
    } catch {
      // Nothing stored, nothing to remove.
    }
  },
};
