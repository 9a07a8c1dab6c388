#!/usr/bin/env node
// Renders every icon of the program from its one source, host/icons/icon.svg, with
// librsvg's rsvg-convert (tools/install-deps.sh installs it):
//
//   node tools/render-icons.mjs                  the bundle icons in host/icons/
//   node tools/render-icons.mjs --hicolor DIR    DIR/{size}x{size}/apps/ and DIR/scalable/apps/,
//                                                the freedesktop icon theme's folders

import { execFileSync } from "node:child_process";
import { copyFileSync, mkdirSync, writeFileSync } from "node:fs";
import { dirname, join } from "node:path";
import { fileURLToPath } from "node:url";
import { ICNS_SIZES, ICO_SIZES, icnsFile, icoFile } from "./icon-files.mjs";

const iconDir = join(dirname(fileURLToPath(import.meta.url)), "..", "host", "icons");
const source = join(iconDir, "icon.svg");
const appId = "com.chengchuan.mingjian";
const HICOLOR_SIZES = [16, 24, 32, 48, 64, 128, 256, 512];

const rendered = new Map();
function render(size) {
  if (!rendered.has(size)) {
    rendered.set(size, execFileSync("rsvg-convert", ["--width", String(size), "--height", String(size), source]));
  }
  return rendered.get(size);
}

function writeHicolor(root) {
  for (const size of HICOLOR_SIZES) {
    const folder = join(root, `${size}x${size}`, "apps");
    mkdirSync(folder, { recursive: true });
    writeFileSync(join(folder, `${appId}.png`), render(size));
  }
  mkdirSync(join(root, "scalable", "apps"), { recursive: true });
  copyFileSync(source, join(root, "scalable", "apps", `${appId}.svg`));
}

function writeBundleIcons() {
  writeFileSync(join(iconDir, "32x32.png"), render(32));
  writeFileSync(join(iconDir, "128x128.png"), render(128));
  writeFileSync(join(iconDir, "128x128@2x.png"), render(256));
  writeFileSync(join(iconDir, "icon.ico"), icoFile(ICO_SIZES.map((size) => ({ size, png: render(size) }))));
  writeFileSync(join(iconDir, "icon.icns"), icnsFile(ICNS_SIZES.map((size) => ({ size, png: render(size) }))));
}

const [option, folder] = process.argv.slice(2);
if (option === "--hicolor" && folder) writeHicolor(folder);
else if (option === undefined) writeBundleIcons();
else {
  console.error("用法：node tools/render-icons.mjs [--hicolor 目录]");
  process.exit(2);
}
