import type { Page } from "@playwright/test";

/** A file as the stand-in share sheet received it, with the title and text it came with. */
export interface SharedFile {
  name: string;
  type: string;
  text: string;
  title?: string;
  caption?: string;
  files: number;
}

/** What the stand-in share sheet does with a file: take it, refuse it (canShare false), or be closed by the user. */
export type SheetMode = "share" | "refuse" | "cancel";

/** Puts a stand-in `navigator.share`/`canShare` in place before the page starts; it keeps each shared file. */
export async function standInShareSheet(page: Page, mode: SheetMode): Promise<void> {
  await page.addInitScript((sheetMode) => {
    const shared: SharedFile[] = [];
    Object.assign(window, { sharedFiles: shared });
    Object.defineProperty(navigator, "canShare", {
      configurable: true,
      value: (data: ShareData) => sheetMode !== "refuse" && (data.files?.length ?? 0) > 0,
    });
    Object.defineProperty(navigator, "share", {
      configurable: true,
      value: async (data: ShareData) => {
        if (sheetMode === "cancel") throw new DOMException("Share canceled", "AbortError");
        const file = data.files?.[0];
        if (!file) throw new TypeError("no file");
        shared.push({ name: file.name, type: file.type, text: await file.text(), title: data.title, caption: data.text, files: data.files?.length ?? 0 });
      },
    });
  }, mode);
}

/** The files the stand-in share sheet has received, in order. */
export const sharedFiles = (page: Page): Promise<SharedFile[]> => page.evaluate(() => (window as unknown as { sharedFiles: SharedFile[] }).sharedFiles);
