/**
 * The desktop host's bridge. Inside the host, and only there, the page's global
 * object carries `lanxiHost`; its presence is how the interface knows where it runs.
 *
 * @example
 *   const host = hostBridge();
 *   if (host) await host.invoke("save_store", { json: "[]" });
 */
export interface LanxiHost {
  /** Resolves with the command's JSON answer, or rejects with an Error whose message is the host's text. */
  invoke(command: string, args?: Record<string, unknown>): Promise<unknown>;
}

declare global {
  interface Window {
    lanxiHost?: LanxiHost;
  }
}

export function hostBridge(): LanxiHost | undefined {
  return typeof window === "undefined" ? undefined : window.lanxiHost;
}
