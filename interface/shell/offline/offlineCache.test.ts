import { describe, expect, test } from "vitest";
import { offlineCacheName, offlineRoute, staleOfflineCaches } from "./offlineCache";
import { offlineWorkerAddress } from "./offlineRegistration";

const scope = "https://a.org/lanxiweb/v1.0.3/";
const files = ["index.html", "assets/index-abc.js", "manifest.webmanifest"];

describe("the offline worker's routes", () => {
  test.each([
    ["the folder itself, navigated", `${scope}`, "GET", true, { kind: "page" }],
    ["the start page by name", `${scope}index.html?from=menu`, "GET", true, { kind: "page" }],
    ["a kept file", `${scope}assets/index-abc.js`, "GET", false, { kind: "file", path: "assets/index-abc.js" }],
    ["a file the build does not have", `${scope}assets/other.js`, "GET", false, { kind: "network" }],
    ["a kept file asked with a query", `${scope}assets/index-abc.js?v=2`, "GET", false, { kind: "network" }],
    ["the online editor", `${scope}viewer.html`, "GET", true, { kind: "network" }],
    ["the editor's API", `${scope}api/files`, "GET", false, { kind: "network" }],
    ["an API deeper down", `${scope}backup/api/latest`, "GET", false, { kind: "network" }],
    ["an upload", `${scope}index.html`, "POST", false, { kind: "network" }],
    ["another deployment's folder", "https://a.org/lanxiweb/latest/", "GET", true, { kind: "network" }],
    ["another origin", "https://b.org/lanxiweb/v1.0.3/index.html", "GET", true, { kind: "network" }],
    ["a navigation to another page of the folder", `${scope}notes.html`, "GET", true, { kind: "network" }],
  ])("%s", (_case, url, method, navigate, route) => {
    expect(offlineRoute({ url, method, navigate }, scope, files)).toEqual(route);
  });
});

describe("the offline caches", () => {
  test("each build of each deployment has a cache of its own", () => {
    expect(offlineCacheName("b1", "")).toBe("lanxi-offline:b1");
    expect(offlineCacheName("b1", "--v1.0.3")).toBe("lanxi-offline--v1.0.3:b1");
  });

  test("a new build removes only its own deployment's earlier caches", () => {
    const names = ["lanxi-offline:old", "lanxi-offline:new", "lanxi-offline--v1.0.3:old", "lanxi-offline--v1.1.0:x", "someone-else"];
    expect(staleOfflineCaches(names, "lanxi-offline:new")).toEqual(["lanxi-offline:old"]);
    expect(staleOfflineCaches(names, "lanxi-offline--v1.0.3:new")).toEqual(["lanxi-offline--v1.0.3:old"]);
  });
});

describe("where the offline worker is registered", () => {
  test.each([
    ["https", { protocol: "https:", hostname: "a.org", pathname: "/lanxiweb/v1.0.3/" }, "--v1.0.3", "./sw.js?deployment=--v1.0.3"],
    ["http on this machine", { protocol: "http:", hostname: "127.0.0.1", pathname: "/" }, "", "./sw.js?deployment="],
    ["http on localhost", { protocol: "http:", hostname: "localhost", pathname: "/index.html" }, "", "./sw.js?deployment="],
    ["plain http elsewhere", { protocol: "http:", hostname: "a.org", pathname: "/" }, "", undefined],
    ["a look-alike of localhost", { protocol: "http:", hostname: "localhost.a.org", pathname: "/" }, "", undefined],
    ["the online editor page", { protocol: "https:", hostname: "a.org", pathname: "/viewer.html" }, "", undefined],
    ["the desktop host's scheme", { protocol: "lanxi:", hostname: "app", pathname: "/index.html" }, "", undefined],
  ])("%s", (_case, page, suffix, address) => {
    expect(offlineWorkerAddress(page, suffix)).toBe(address);
  });
});
