#!/usr/bin/env node
// Draws the centred sheet's shadow once per corner radius of the themes, as a
// picture the sheet lays around itself as its border image:
// interface/assets/sheet-shadow-<radius>.png.
//
//   node tools/sheet-shadow.mjs
//
// The shadow is the `box-shadow` of `.sheet` in Sheet.css. WebKitGTK blurred it
// anew on every frame that painted the window (about 2 ms, most of a keystroke's
// paint in the search sheet); drawn from a picture it costs a copy. Chromium
// draws the same shadow around an empty box with the sheet's corners, outside the
// box only, as the page drew it; the box's inside stays clear for the sheet.

import { readFileSync, writeFileSync } from "node:fs";
import { dirname, join } from "node:path";
import { fileURLToPath } from "node:url";
import { execFileSync } from "node:child_process";
import { chromium } from "playwright-core";

const root = join(dirname(fileURLToPath(import.meta.url)), "..");
const assets = join(root, "interface", "assets");
const sheetCss = readFileSync(join(root, "interface", "shell", "components", "Sheet.css"), "utf8");
const themeCss = readFileSync(join(root, "interface", "shell", "appearance", "theme.css"), "utf8");

/** The sheet's own shadow, read from its rule so that the two cannot drift apart. */
const shadow = /\n\.sheet \{[^}]*?box-shadow: ([^;]+);/.exec(sheetCss)?.[1];
/** Each theme's corner radius. */
const radii = [...new Set([...themeCss.matchAll(/--r-lg: (\d+)px;/g)].map((match) => Number(match[1])))];
if (!shadow || radii.length === 0) throw new Error("Sheet.css or theme.css no longer say the sheet's shadow or corner radius");

// The picture's edges beyond the box (the shadow's reach: its blur, shifted by its
// offset) and the box's size, large enough for a straight stretch between corners.
// Sheet.css's border image repeats these figures.
const outset = { top: 54, right: 72, bottom: 90, left: 72 };
const box = 200;
const width = outset.left + box + outset.right;
const height = outset.top + box + outset.bottom;

const executablePath = process.env.CHROMIUM ?? execFileSync("sh", ["-c", "command -v chromium"], { encoding: "utf8" }).trim();
const browser = await chromium.launch({ executablePath });
const page = await browser.newPage({ viewport: { width, height }, deviceScaleFactor: 1 });
for (const radius of radii) {
  await page.setContent(`<style>
    html, body { margin: 0; background: transparent; }
    div { position: absolute; left: ${outset.left}px; top: ${outset.top}px; width: ${box}px; height: ${box}px;
          border-radius: ${radius}px; box-shadow: ${shadow}; }
  </style><div></div>`);
  const file = join(assets, `sheet-shadow-${radius}.png`);
  writeFileSync(file, await page.screenshot({ omitBackground: true, clip: { x: 0, y: 0, width, height } }));
  console.log(file);
}
await browser.close();
