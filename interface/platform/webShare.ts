/**
 * The browser's share sheet for one file (the Web Share API), as an installed web
 * app on a phone reaches it. It stands in for the mobile shell's cache file and
 * share service where the notebook runs as a browser build.
 *
 * @example
 *   const sheet = webShareSheet();
 *   if (sheet?.canShareFile(file)) await sheet.shareFile(file, { title: file.name, text: "导出记录" });
 */
export interface FileShareSheet {
  /** Whether the sheet accepts this file (its type and size), as `navigator.canShare` answers. */
  canShareFile(file: File): boolean;
  /** Opens the sheet; answers "cancelled" when the user closed it without sharing. Other failures are raised. */
  shareFile(file: File, texts: { title: string; text: string }): Promise<"shared" | "cancelled">;
}

/** The part of `navigator` that sharing a file needs. */
export type ShareNavigator = Pick<Navigator, "share" | "canShare">;

/** Whether the page is used by touch first (a phone or a tablet), as the pointer media feature says. */
const touchFirst = () => globalThis.matchMedia?.("(pointer: coarse)").matches === true;

/**
 * The share sheet of a touch-first page whose navigator offers both `share` and
 * `canShare`, else none. A desktop keeps its download even where the browser has a
 * share sheet: there the sheet offers sending, not saving the file.
 *
 * @example
 *   webShareSheet(); // undefined on a desktop or without the Web Share API
 */
export function webShareSheet(
  source: Partial<ShareNavigator> | undefined = globalThis.navigator,
  isTouchFirst: () => boolean = touchFirst,
): FileShareSheet | undefined {
  if (typeof source?.share !== "function" || typeof source.canShare !== "function" || !isTouchFirst()) return undefined;
  const navigator = source as ShareNavigator;
  return {
    canShareFile: (file) => {
      try {
        return navigator.canShare({ files: [file] });
      } catch {
        return false;
      }
    },
    shareFile: async (file, texts) => {
      try {
        await navigator.share({ files: [file], ...texts });
        return "shared";
      } catch (error) {
        // The sheet closed without a target; this is the one rejection the Web Share API gives for it.
        if (error instanceof DOMException && error.name === "AbortError") return "cancelled";
        throw error;
      }
    },
  };
}
