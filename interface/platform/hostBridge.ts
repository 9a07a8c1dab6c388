/**
 * The desktop host's bridge. Inside the host, and only there, the page's global
 * object carries `lanxiHost`; its presence is how the interface knows where it runs.
 *
 * @example
 *   const host = hostBridge();
 *   if (host) await invokeHost(host, "save_store", { json: "[]" });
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

/**
 * A failure of the host as an Error carrying the host's text: a failed command
 * answers a plain message, and some bridges hand that over as a bare string.
 *
 * @example
 *   hostError("写入文件失败").message; // "写入文件失败"
 */
export function hostError(reason: unknown): Error {
  return reason instanceof Error ? reason : new Error(String(reason));
}

/**
 * Runs one host command; any rejection arrives as an Error with the host's text.
 *
 * @example
 *   const text = await invokeHost(host, "load_store"); // the data file's text, or ""
 */
export async function invokeHost(host: LanxiHost, command: string, args?: { [key: string]: unknown }): Promise<unknown> {
  try {
    return await host.invoke(command, args);
  } catch (reason) {
    throw hostError(reason);
  }
}
