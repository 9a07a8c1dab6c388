/**
 * The desktop workspace's keyboard shortcuts: which action a key press asks for.
 * Ctrl+N 新增记录, Ctrl+F and "/" the search, Ctrl+W and Ctrl+Q close the program.
 * A key pressed while an input method composes belongs to the composition, and
 * "/" typed into a text field is a character there.
 *
 * @example
 *   shortcutOf({ key: "n", ctrlKey: true }, { inTextField: false, modalOpen: false }); // "compose"
 */

export type ShortcutAction = "compose" | "search" | "close";

/** The parts of a keyboard event the shortcuts read. */
export interface ShortcutKey {
  key: string;
  code?: string;
  ctrlKey?: boolean;
  altKey?: boolean;
  shiftKey?: boolean;
  metaKey?: boolean;
  isComposing?: boolean;
  /** 229 while an input method handles the key (some engines set no isComposing on the first key). */
  keyCode?: number;
}

export interface ShortcutPlace {
  /** The key went to a text field (an input that takes text, a text area, an editable element). */
  inTextField: boolean;
  /** A dialog or sheet is open over the workspace: only closing the program still applies. */
  modalOpen: boolean;
}

/** The tooltip texts of the controls that have a shortcut. */
export const SHORTCUT_HINTS = {
  compose: "新增记录（Ctrl+N）",
  search: "打开号码搜索（Ctrl+F 或 /）",
} as const;

const CTRL_LETTERS: Record<string, ShortcutAction> = { n: "compose", f: "search", w: "close", q: "close" };

/** The Latin letter of the key: the key itself, or on a non-Latin layout the key's place. */
function letterOf(key: ShortcutKey): string {
  const letter = key.key.toLowerCase();
  if (/^[a-z]$/.test(letter)) return letter;
  return /^Key[A-Z]$/.test(key.code ?? "") ? (key.code ?? "").slice(3).toLowerCase() : "";
}

/**
 * The action a key press asks for, or null.
 *
 * @example
 *   shortcutOf({ key: "/" }, { inTextField: true, modalOpen: false }); // null: a character in the field
 *   shortcutOf({ key: "q", ctrlKey: true }, { inTextField: true, modalOpen: true }); // "close"
 *   shortcutOf({ key: "n", ctrlKey: true, isComposing: true }, { inTextField: true, modalOpen: false }); // null
 */
export function shortcutOf(key: ShortcutKey, place: ShortcutPlace): ShortcutAction | null {
  if (key.isComposing || key.keyCode === 229) return null;
  if (key.altKey || key.metaKey) return null;
  let action: ShortcutAction | null = null;
  if (key.ctrlKey && !key.shiftKey) action = CTRL_LETTERS[letterOf(key)] ?? null;
  else if (!key.ctrlKey && key.key === "/" && !place.inTextField) action = "search";
  if (action === null) return null;
  return place.modalOpen && action !== "close" ? null : action;
}
