import type { Plugin } from "vite";
export function webManifest(options: { name: string; description: string; themeColor: string; icons: object[] }): object;
export function precacheList(fileNames: string[]): string[];
export function buildDigest(files: [string, string | Uint8Array][]): string;
export function offlineBuild(options: { worker: string; name: string; description: string; themeColor: string; svgIcon: string; pngIcon: string }): Plugin;
