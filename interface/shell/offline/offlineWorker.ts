/**
 * The browser build's service worker (built as "sw.js" beside "index.html"): it keeps
 * the build's files in a cache of this build and deployment, so that the interface
 * opens without a network. The start page is asked of the network first and comes
 * from the cache only when the network fails; the build's other files are named by
 * their content and come from the cache. Everything else goes to the network untouched.
 */
import { type OfflineBuild, offlineCacheName, offlineRoute, staleOfflineCaches } from "./offlineCache";

/** Written by the build (tools/offline-build.mjs): this build's digest and files. */
declare const __LANXI_OFFLINE__: OfflineBuild;

interface LifecycleEvent {
  waitUntil(done: Promise<unknown>): void;
}
interface FetchEvent extends LifecycleEvent {
  request: Request;
  respondWith(response: Promise<Response>): void;
}
interface WorkerScope {
  location: { href: string };
  registration: { scope: string };
  addEventListener(type: "install" | "activate", listener: (event: LifecycleEvent) => void): void;
  addEventListener(type: "fetch", listener: (event: FetchEvent) => void): void;
}

const worker = globalThis as unknown as WorkerScope;
const offline = __LANXI_OFFLINE__;
// The page names its deployment suffix in the worker's address (see offlineRegistration).
const suffix = new URL(worker.location.href).searchParams.get("deployment") ?? "";
const cacheName = offlineCacheName(offline.build, suffix);
const scope = () => worker.registration.scope;

worker.addEventListener("install", (event) => {
  event.waitUntil(caches.open(cacheName).then((cache) => cache.addAll(offline.files.map((file) => new URL(file, scope()).href))));
});

worker.addEventListener("activate", (event) => {
  event.waitUntil(caches.keys().then((names) => Promise.all(staleOfflineCaches(names, cacheName).map((name) => caches.delete(name)))));
});

async function kept(path: string): Promise<Response | undefined> {
  const cache = await caches.open(cacheName);
  return cache.match(new URL(path, scope()).href);
}

async function startPage(request: Request): Promise<Response> {
  try {
    return await fetch(request);
  } catch (offlineNow) {
    const page = await kept("index.html");
    if (page) return page;
    throw offlineNow;
  }
}

async function file(request: Request, path: string): Promise<Response> {
  return (await kept(path)) ?? fetch(request);
}

worker.addEventListener("fetch", (event) => {
  const request = event.request;
  const route = offlineRoute({ url: request.url, method: request.method, navigate: request.mode === "navigate" }, scope(), offline.files);
  if (route.kind === "page") event.respondWith(startPage(request));
  else if (route.kind === "file") event.respondWith(file(request, route.path));
});
