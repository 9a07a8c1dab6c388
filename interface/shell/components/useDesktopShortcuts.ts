import { useEffect, useRef } from "preact/hooks";
import { shortcutOf, type ShortcutAction } from "./desktopShortcuts";

/** Input types that take typed text, where "/" is a character. */
const TEXT_INPUT_TYPES = new Set(["text", "search", "url", "tel", "email", "password", "number", "date", "datetime-local", "month", "time", "week"]);

function isTextField(target: EventTarget | null): boolean {
  if (!(target instanceof HTMLElement)) return false;
  if (target.isContentEditable || target instanceof HTMLTextAreaElement) return true;
  return target instanceof HTMLInputElement && TEXT_INPUT_TYPES.has(target.type);
}

/** A dialog of the dialog service or a sheet is open over the page. */
function modalOpen(): boolean {
  return document.querySelector('[aria-modal="true"]') !== null;
}

/**
 * Runs the workspace's shortcut actions while `enabled` (inside the desktop host).
 * A key that is a shortcut does nothing else: the web view's own meaning of it
 * (none, for these keys) is not wanted.
 *
 * @example
 *   useDesktopShortcuts(desktop, { compose: () => openCompose(), search: () => openSearch(), close: () => void quit() });
 */
export function useDesktopShortcuts(enabled: boolean, actions: Record<ShortcutAction, () => void>): void {
  const latest = useRef(actions);
  latest.current = actions;
  useEffect(() => {
    if (!enabled) return;
    const onKey = (event: KeyboardEvent) => {
      if (event.defaultPrevented) return;
      const action = shortcutOf(event, { inTextField: isTextField(event.target), modalOpen: modalOpen() });
      if (action === null) return;
      event.preventDefault();
      latest.current[action]();
    };
    window.addEventListener("keydown", onKey);
    return () => window.removeEventListener("keydown", onKey);
  }, [enabled]);
}
