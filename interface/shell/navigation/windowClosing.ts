import { closeHostWindow, onWindowCloseRequest } from "../../platform/hostWindow";
import { pageRouter, type Navigator } from "./navigator";

/**
 * Closing the desktop window, which asks the leave guard first whichever way the
 * close comes: the workspace's Ctrl+W and Ctrl+Q, or the window's own close button.
 *
 * @example
 *   const closer = createWindowCloser(pageRouter(), closeHostWindow);
 *   closer.closeAfterAsking(); // the leave question when a form holds unsaved input, then the close
 */
export function createWindowCloser(router: Pick<Navigator, "confirmLeave" | "leaveGuarded">, close: () => Promise<void>) {
  // Set while the leave guard is asked, so that a second request asks nothing more and closes nothing twice.
  let asking = false;
  const closeAfterAsking = (): void => {
    if (asking) return;
    asking = true;
    void router
      .confirmLeave()
      .then((leave) => (leave ? close() : undefined))
      .finally(() => {
        asking = false;
      });
  };
  return {
    closeAfterAsking,
    /**
     * The window system's close request: taken over (true, the window stays) when a
     * form holds unsaved input, to be asked about as Ctrl+W asks; otherwise left to
     * the host, which closes once the queued writes are done.
     */
    takeOverClose: (): boolean => {
      if (!router.leaveGuarded()) return false;
      closeAfterAsking();
      return true;
    },
  };
}

let pageCloser: ReturnType<typeof createWindowCloser> | null = null;

function windowCloser(): ReturnType<typeof createWindowCloser> {
  pageCloser ??= createWindowCloser(pageRouter(), closeHostWindow);
  return pageCloser;
}

/**
 * Closes the desktop window once the leave guard allows it (Ctrl+W, Ctrl+Q).
 *
 * @example
 *   closeWindowAfterAsking();
 */
export function closeWindowAfterAsking(): void {
  windowCloser().closeAfterAsking();
}

/**
 * Has the window's own close button (and Alt+F4) ask about unsaved input as
 * Ctrl+W does; gives back the function that stops it. Outside the host, nothing.
 *
 * @example
 *   askBeforeWindowCloses(); // at start-up
 */
export function askBeforeWindowCloses(): () => void {
  return onWindowCloseRequest(() => windowCloser().takeOverClose());
}
