/**
 * The rules of the offline worker (the browser build's service worker): the name of its
 * cache and which requests it answers. Every cache belongs to one build of one deployment,
 * so side-by-side deployments on one origin never replace each other's files.
 */

/** What the build writes into the worker: its identity and the files it keeps. */
export interface OfflineBuild {
  /** A digest of the build's files. */
  build: string;
  /** The build's files, relative to the worker's folder; "index.html" among them. */
  files: readonly string[];
}

const PREFIX = "lanxi-offline";

/**
 * The cache of one build of one deployment.
 *
 * @example
 *   offlineCacheName("3f2a9c", "--v1.0.3"); // "lanxi-offline--v1.0.3:3f2a9c"
 */
export function offlineCacheName(build: string, suffix: string): string {
  return `${PREFIX}${suffix}:${build}`;
}

/**
 * The caches an activated worker removes: its deployment's earlier builds, nothing else.
 *
 * @example
 *   staleOfflineCaches(["lanxi-offline:old", "lanxi-offline--v1.0.3:x"], "lanxi-offline:new"); // ["lanxi-offline:old"]
 */
export function staleOfflineCaches(names: readonly string[], current: string): string[] {
  const ownDeployment = current.slice(0, current.lastIndexOf(":") + 1);
  return names.filter((name) => name !== current && name.startsWith(ownDeployment));
}

/** How the worker answers a request: the start page, a kept file, or not at all (the network's own answer). */
export type OfflineRoute = { kind: "page" } | { kind: "file"; path: string } | { kind: "network" };

/** The online editor and every server path (its API) stay with the network. */
function neverKept(path: string): boolean {
  const segments = path.split("/");
  return segments[0] === "viewer.html" || segments.includes("api");
}

/**
 * Which answer a request gets from a worker whose folder is `scope`.
 *
 * @example
 *   offlineRoute({ url: "https://a.org/app/", method: "GET", navigate: true }, "https://a.org/app/", ["index.html"]); // { kind: "page" }
 */
export function offlineRoute(request: { url: string; method: string; navigate: boolean }, scope: string, files: readonly string[]): OfflineRoute {
  const network: OfflineRoute = { kind: "network" };
  if (request.method !== "GET" || !request.url.startsWith(scope)) return network;
  const url = new URL(request.url);
  const path = url.pathname.slice(new URL(scope).pathname.length);
  if (neverKept(path)) return network;
  if (request.navigate) return path === "" || path === "index.html" ? { kind: "page" } : network;
  if (url.search || !files.includes(path)) return network;
  return { kind: "file", path };
}
