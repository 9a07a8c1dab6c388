/**
 * The facilities of the mobile shell that the interface uses. The browser's
 * behaviour is the default; the real shell, or a test, installs its own.
 *
 * @example
 *   if (mobileShell().platform() === "android") mobileShell().onBackButton(() => goBack());
 */
export interface MobileShell {
  /** Whether the interface runs inside the mobile shell at all. */
  isNative(): boolean;
  /** "android", "ios", or "web" outside the shell. */
  platform(): string;
  /** Calls the handler on every press of the phone's back button; answers the unsubscribe. */
  onBackButton(handler: () => void): () => void;
  /** Ends the application. */
  exitApp(): void;
  /** Writes a UTF-8 text file into the application's cache directory and answers its URI. */
  writeCacheFile(name: string, text: string): Promise<string>;
  /** Whether the system share sheet can share a file. */
  canShare(): Promise<boolean>;
  /** Opens the system share sheet; settles once the sheet has been handled. */
  share(options: { title: string; url: string; dialogTitle: string }): Promise<void>;
}

declare global {
  interface Window {
    /** Set by the mobile shell's bootstrap (or a test) before the interface starts. */
    lanxiMobileShell?: MobileShell;
  }
}

/** A plain browser: no back button of its own, nothing to end, no cache directory, no share sheet. */
export const browserShell: MobileShell = {
  isNative: () => false,
  platform: () => "web",
  onBackButton: () => () => undefined,
  exitApp: () => window.close(),
  writeCacheFile: async () => {
    throw new Error("浏览器不能写入应用缓存目录");
  },
  canShare: async () => false,
  share: async () => {
    throw new Error("系统不支持分享文件");
  },
};

let installed: MobileShell | null = null;

/**
 * Puts a shell in place (the real shell's bootstrap, or a test); null goes back
 * to finding one.
 *
 * @example
 *   installMobileShell(fakeAndroidShell);
 */
export function installMobileShell(shell: MobileShell | null): void {
  installed = shell;
}

/**
 * The shell of this page: the installed one, else the one the page was given as
 * `window.lanxiMobileShell`, else the browser.
 *
 * @example
 *   mobileShell().isNative(); // false in a browser
 */
export function mobileShell(): MobileShell {
  return installed ?? (typeof window === "undefined" ? undefined : window.lanxiMobileShell) ?? browserShell;
}
