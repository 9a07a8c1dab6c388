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

/** A file the page asked the stand-in share sheet about through `canShare`. */
export interface AskedFile {
  name: string;
  type: string;
}

/** What the stand-in share sheet does with a file: take it, refuse it (canShare false), or be closed by the user. */
export type SheetMode = "share" | "refuse" | "cancel";

/** Puts a stand-in `navigator.share`/`canShare` in place before the page starts; it keeps each file asked about and each file shared. */
export async function standInShareSheet(page: Page, mode: SheetMode): Promise<void> {
  await page.addInitScript((sheetMode) => {
    const shared: SharedFile[] = [];
    const asked: AskedFile[] = [];
    Object.assign(window, { sharedFiles: shared, askedFiles: asked });
    Object.defineProperty(navigator, "canShare", {
      configurable: true,
      value: (data: ShareData) => {
        for (const file of data.files ?? []) asked.push({ name: file.name, type: file.type });
        return sheetMode !== "refuse" && (data.files?.length ?? 0) > 0;
      },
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

/** The files the page asked the stand-in share sheet about, in order. */
export const askedFiles = (page: Page): Promise<AskedFile[]> => page.evaluate(() => (window as unknown as { askedFiles: AskedFile[] }).askedFiles);
