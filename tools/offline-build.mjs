// The browser build's offline parts, as a Vite plugin: the web manifest with its icons,
// the link to it in the start page, and the service worker "sw.js" (built from its
// TypeScript source) with this build's digest and the list of its files written in.

import { createHash } from "node:crypto";
import { readFileSync } from "node:fs";

const PLACEHOLDER = "__LANXI_OFFLINE__";

/** The web manifest: the deployment's folder is the installed application. */
export function webManifest({ name, description, themeColor, icons }) {
  return {
    name,
    short_name: name,
    description,
    lang: "zh-CN",
    dir: "ltr",
    id: "./",
    start_url: "./",
    scope: "./",
    display: "standalone",
    theme_color: themeColor,
    background_color: themeColor,
    icons,
  };
}

/** The worker's files: everything the start page may load, never the worker itself. */
export function precacheList(fileNames) {
  return fileNames.filter((name) => name !== "sw.js" && !name.endsWith(".map")).sort();
}

/** A digest of the build's files, names and bytes, so that any change makes a new cache. */
export function buildDigest(files) {
  const hash = createHash("sha256");
  for (const [name, bytes] of files) hash.update(`${name}\0`).update(bytes).update("\0");
  return hash.digest("hex").slice(0, 16);
}

/**
 * @param {{ worker: string, name: string, description: string, themeColor: string, svgIcon: string, pngIcon: string }} options
 *   worker: the worker's source module; svgIcon, pngIcon: the icon files (the PNG 256 px)
 */
export function offlineBuild(options) {
  return {
    name: "lanxi-offline",
    apply: "build",
    enforce: "post",
    buildStart() {
      this.emitFile({ type: "chunk", id: options.worker, fileName: "sw.js" });
    },
    transformIndexHtml: {
      order: "post",
      handler: () => [
        { tag: "link", attrs: { rel: "manifest", href: "./manifest.webmanifest" }, injectTo: "head" },
        { tag: "link", attrs: { rel: "icon", type: "image/svg+xml", href: "./icon.svg" }, injectTo: "head" },
      ],
    },
    generateBundle(_options, bundle) {
      const icons = [
        { src: "./icon.svg", sizes: "any", type: "image/svg+xml" },
        { src: "./icon-256.png", sizes: "256x256", type: "image/png" },
      ];
      const added = new Map([
        ["icon.svg", readFileSync(options.svgIcon)],
        ["icon-256.png", readFileSync(options.pngIcon)],
        ["manifest.webmanifest", `${JSON.stringify(webManifest({ ...options, icons }), null, 2)}\n`],
      ]);
      for (const [fileName, source] of added) this.emitFile({ type: "asset", fileName, source });

      const worker = bundle["sw.js"];
      if (!worker || worker.type !== "chunk" || worker.imports.length > 0) {
        throw new Error("sw.js 应是一个不引用别的块的脚本");
      }
      const contents = new Map(Object.entries(bundle).map(([name, item]) => [name, item.type === "chunk" ? item.code : item.source]));
      for (const [name, source] of added) contents.set(name, source);
      const files = precacheList([...contents.keys()]);
      const offline = { build: buildDigest(files.map((name) => [name, contents.get(name)])), files };
      if (worker.code.split(PLACEHOLDER).length !== 2) throw new Error(`sw.js 里应恰有一处 ${PLACEHOLDER}`);
      worker.code = worker.code.replace(PLACEHOLDER, JSON.stringify(offline));
    },
  };
}
