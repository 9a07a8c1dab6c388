/**
 * Where the browser build's offline worker may run: over https, or over http from this
 * machine itself (where browsers allow workers too); never for the online editor page.
 * The desktop host never asks (WebKit runs no service workers on its own scheme).
 */

const LOCAL_HOSTS = new Set(["localhost", "127.0.0.1", "[::1]"]);

/**
 * The address to register the worker under, carrying the page's deployment suffix;
 * nothing where no worker may run.
 *
 * @example
 *   offlineWorkerAddress({ protocol: "https:", hostname: "a.org", pathname: "/lanxiweb/v1.0.3/" }, "--v1.0.3"); // "./sw.js?deployment=--v1.0.3"
 *   offlineWorkerAddress({ protocol: "http:", hostname: "a.org", pathname: "/" }, ""); // undefined
 */
export function offlineWorkerAddress(page: { protocol: string; hostname: string; pathname: string }, suffix: string): string | undefined {
  const local = LOCAL_HOSTS.has(page.hostname) || page.hostname.endsWith(".localhost");
  if (page.protocol !== "https:" && !(page.protocol === "http:" && local)) return undefined;
  if (page.pathname.endsWith("/viewer.html")) return undefined;
  return `./sw.js?deployment=${encodeURIComponent(suffix)}`;
}
