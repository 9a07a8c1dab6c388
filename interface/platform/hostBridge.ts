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
  /**
   * Stands for the text `parts.join("")` as an argument of `invoke`, so that a long
   * text made of parts is joined by the bridge, and only where it must be.
   */
  joined(parts: readonly string[]): unknown;
  /**
   * Has the host wait for the task (within a bounded time) before it closes the
   * window or reloads the page, so that work under way, the desktop back end's
   * queued writes, is finished first; answers the removal.
   */
  beforeClose?(task: () => Promise<unknown>): () => void;
  /**
   * Lets a close from the window system (its close button, Alt+F4) ask the page
   * first: when `question` answers true, the window stays and the page has taken
   * the close over (it asks its user and closes the window itself); answers the removal.
   */
  askBeforeClose?(question: () => boolean): () => void;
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

/** Deeper arguments are no command's; the limit also bounds the walk below. */
const MAX_ARGUMENT_DEPTH = 32;

/** What a value that is not plain JSON is, as a message names it. */
function kindOf(value: unknown): string {
  if (typeof value === "function") return "函数";
  if (typeof value === "symbol") return "符号";
  if (typeof value === "bigint") return "BigInt 数值";
  if (typeof value === "number") return `非有限数字 ${String(value)}`;
  if (value === undefined) return "undefined";
  const name = (Object.getPrototypeOf(value) as { constructor?: { name?: string } } | null)?.constructor?.name;
  return `${name || "特殊"} 对象`;
}

/**
 * Where and why a value is not plain JSON (null, booleans, texts, finite numbers,
 * arrays, objects of no class), or null when it is. `undefined` may stand as an
 * object's member, which the host reads as an argument left out. The web view drops
 * a message it cannot carry without a word, so such a call would never settle.
 *
 * @example
 *   plainJsonProblem({ json: "[]", title: undefined }); // null
 *   plainJsonProblem({ filters: [{ name: () => 1 }] }); // "filters[0].name（函数）"
 */
function plainJsonProblem(value: unknown, where = "", depth = 0, ancestors = new Set<object>()): string | null {
  const place = where || "参数";
  if (value === null || typeof value === "boolean" || typeof value === "string") return null;
  if (typeof value === "number") return Number.isFinite(value) ? null : `${place}（${kindOf(value)}）`;
  if (typeof value !== "object") return `${place}（${kindOf(value)}）`;
  const prototype = Object.getPrototypeOf(value) as unknown;
  const isArray = Array.isArray(value);
  if (!isArray && prototype !== Object.prototype && prototype !== null) return `${place}（${kindOf(value)}）`;
  if (ancestors.has(value)) return `${place}（引用了自身）`;
  if (depth >= MAX_ARGUMENT_DEPTH) return `${place}（嵌套超过 ${MAX_ARGUMENT_DEPTH} 层）`;
  ancestors.add(value);
  const members: [string, unknown][] = isArray
    ? value.map((item, index) => [`${where}[${index}]`, item])
    : Object.entries(value).map(([key, item]) => [where ? `${where}.${key}` : key, item]);
  for (const [memberPlace, member] of members) {
    if (member === undefined && !isArray) continue;
    const problem = plainJsonProblem(member, memberPlace, depth + 1, ancestors);
    if (problem) return problem;
  }
  ancestors.delete(value);
  return null;
}

/**
 * Runs one host command; any rejection arrives as an Error with the host's text.
 * Arguments that are not plain JSON are refused here, before they reach the web view.
 *
 * @example
 *   const text = await invokeHost(host, "load_store"); // the data file's text, or ""
 */
export async function invokeHost(host: LanxiHost, command: string, args?: { [key: string]: unknown }): Promise<unknown> {
  const problem = args === undefined ? null : plainJsonProblem(args);
  if (problem) throw new Error(`命令 ${command} 的参数不是纯 JSON 数据：${problem}`);
  try {
    return await host.invoke(command, args);
  } catch (reason) {
    throw hostError(reason);
  }
}
