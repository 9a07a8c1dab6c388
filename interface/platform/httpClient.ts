import { hostBridge, invokeHost, type LanxiHost } from "./hostBridge";

/** One request: headers as name-value pairs; the signal aborts it. */
export interface HttpRequest {
  method: "GET" | "POST";
  url: string;
  headers?: readonly (readonly [string, string])[];
  body?: string;
  signal?: AbortSignal;
}

/** A response, whatever its status; the body is read on demand, at most once. */
export interface HttpResponse {
  status: number;
  text(): Promise<string>;
}

/** Sends a request; rejects on a network failure or an abort, never for an HTTP status. */
export type HttpSend = (request: HttpRequest) => Promise<HttpResponse>;

const ABORTED = "请求已取消";

/**
 * The web view's own `fetch` as an `HttpSend`.
 *
 * @example
 *   const response = await fetchSend({ method: "GET", url: "https://example.org/" });
 */
export const fetchSend: HttpSend = async (request) => {
  const response = await fetch(request.url, {
    method: request.method,
    headers: request.headers?.map(([name, value]) => [name, value]),
    body: request.body,
    signal: request.signal,
    redirect: "error",
    credentials: "omit",
  });
  return { status: response.status, text: () => response.text() };
};

/**
 * The desktop host's HTTP client as an `HttpSend`: the request is prepared with
 * `http.fetch`, sent with `http.fetch_send`, its body read with `http.fetch_read_body`;
 * an abort cancels it with `http.fetch_cancel`. The host admits only URLs under its
 * backup base.
 *
 * @example
 *   const send = hostSend(hostBridge()!);
 *   const response = await send({ method: "POST", url, headers: [["Content-Type", "application/json"]], body });
 */
export function hostSend(host: LanxiHost): HttpSend {
  return async (request) => {
    if (request.signal?.aborted) throw new Error(ABORTED);
    const { rid } = (await invokeHost(host, "http.fetch", {
      method: request.method,
      url: request.url,
      headers: (request.headers ?? []).map(([name, value]) => [name, value]),
      ...(request.body !== undefined ? { body: request.body } : {}),
    })) as { rid: number };
    const cancel = () => void invokeHost(host, "http.fetch_cancel", { rid }).catch(() => undefined);
    const aborted = new Promise<never>((_, reject) =>
      request.signal?.addEventListener(
        "abort",
        () => {
          cancel();
          reject(new Error(ABORTED));
        },
        { once: true },
      ),
    );
    const sent = (await Promise.race([invokeHost(host, "http.fetch_send", { rid }), aborted])) as { status: number };
    return {
      status: sent.status,
      text: async () => {
        const text = await invokeHost(host, "http.fetch_read_body", { rid });
        return typeof text === "string" ? text : "";
      },
    };
  };
}

/**
 * This page's HTTP client: the host's inside the desktop host, else `fetch`.
 *
 * @example
 *   const response = await pageHttp()({ method: "GET", url });
 */
export function pageHttp(): HttpSend {
  const host = hostBridge();
  return host ? hostSend(host) : fetchSend;
}
