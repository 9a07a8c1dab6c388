import { useEffect, useState } from "preact/hooks";
import { anyFormOnScreen, onFormsOnScreenChanged, showFormOnScreen } from "./formsOnScreen";

/**
 * Counts the calling form as on screen while it is mounted (and `shown`), so that
 * the back-to-top control hides: for the compose form and the prediction form,
 * wherever they are shown (a page, the workspace's overlay).
 *
 * @example
 *   function ComposeForm() {
 *     useFormOnScreen();
 *     return <form>…</form>;
 *   }
 */
export function useFormOnScreen(shown = true): void {
  useEffect(() => (shown ? showFormOnScreen() : undefined), [shown]);
}

/**
 * Whether any form counted by `useFormOnScreen` is on screen, following every change.
 *
 * @example
 *   if (useAnyFormOnScreen()) return null;
 */
export function useAnyFormOnScreen(): boolean {
  const [any, setAny] = useState(anyFormOnScreen);
  useEffect(() => {
    setAny(anyFormOnScreen());
    return onFormsOnScreenChanged(() => setAny(anyFormOnScreen()));
  }, []);
  return any;
}
