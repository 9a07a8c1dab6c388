/**
 * The desktop host's window as the page reaches it: closing it as its close button
 * does, and the files handed to the program (dropped on the window, named on its
 * command line or by a second start) that the page is to import.
 *
 * @example
 *   const stop = watchOpenedFiles((path) => openImport(path), (error) => alert(error.message));
 */
import { hostBridge, hostError, invokeHost } from "./hostBridge";

/** The window event by which the host says that a file waits for the page. */
const FILE_OPENED_EVENT = "lanxi-file-opened";

/**
 * Asks the host to close the window, the page's own questions about it already
 * answered; outside the host nothing happens.
 */
export async function closeHostWindow(): Promise<void> {
  const host = hostBridge();
  if (host) await invokeHost(host, "window.close");
}

/**
 * Has every close of the window from the window system ask `takeOver` first: when
 * it answers true, the window stays, and the page closes it later through
 * `closeHostWindow` if at all. Gives back the function that stops asking; outside
 * the host nothing is asked.
 *
 * @example
 *   const stop = onWindowCloseRequest(() => unsaved && (void askThenClose(), true));
 */
export function onWindowCloseRequest(takeOver: () => boolean): () => void {
  return hostBridge()?.askBeforeClose?.(takeOver) ?? (() => undefined);
}

/**
 * Calls `open` with the path of each file handed to the program from now on, and
 * with one handed over before the page was listening. A file the host could not
 * hand over (a name that is not UTF-8) comes to `failed` with the host's message.
 * Gives back the function that stops watching; outside the host nothing is watched.
 */
export function watchOpenedFiles(open: (path: string) => void, failed: (error: Error) => void): () => void {
  const host = hostBridge();
  if (!host) return () => undefined;
  const take = () => {
    invokeHost(host, "window.opened_file").then(
      (path) => {
        if (typeof path === "string" && path !== "") open(path);
      },
      (error: unknown) => failed(hostError(error)),
    );
  };
  window.addEventListener(FILE_OPENED_EVENT, take);
  take();
  return () => window.removeEventListener(FILE_OPENED_EVENT, take);
}
