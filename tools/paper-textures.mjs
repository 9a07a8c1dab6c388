#!/usr/bin/env node
// Draws each theme's paper texture once, as a tile the page lays over its
// background with no blending: interface/assets/paper-<theme>.png.
//
//   node tools/paper-textures.mjs
//
// Each texture was a noise (or grid) layer blended over the theme's background
// (multiply on the light papers, overlay on 金); a blended full-window layer cost
// every frame about 6 ms in WebKitGTK. Chromium draws that layer here, over the
// flat background colour, and each pixel of the result becomes the lightest
// straight-alpha colour that gives the same pixel when simply painted over that
// background, so the page looks the same without any blend.

import { writeFileSync } from "node:fs";
import { dirname, join } from "node:path";
import { fileURLToPath } from "node:url";
import { execFileSync } from "node:child_process";
import { chromium } from "playwright-core";
import { pngFile, tileOver } from "./paper-tile.mjs";

const assets = join(dirname(fileURLToPath(import.meta.url)), "..", "interface", "assets");

const noise = (size, frequency, octaves) =>
  `url("data:image/svg+xml,%3Csvg xmlns='http://www.w3.org/2000/svg' width='${size}' height='${size}'%3E%3Cfilter id='n'%3E%3CfeTurbulence type='fractalNoise' baseFrequency='${frequency}' numOctaves='${octaves}' stitchTiles='stitch'/%3E%3C/filter%3E%3Crect width='100%25' height='100%25' filter='url(%23n)'/%3E%3C/svg%3E")`;

/** The textures as they were drawn: the layer, its tile, its blend and opacity, over the theme's background. */
const THEMES = [
  { theme: "shouhui", background: "#ffffff", image: noise(180, 0.9, 3), size: 180, blend: "multiply", opacity: 0.05 },
  { theme: "jin", background: "#0b0908", image: noise(160, 0.85, 3), size: 160, blend: "overlay", opacity: 0.09 },
  { theme: "zhi", background: "#eae2d2", image: noise(160, 0.9, 2), size: 160, blend: "multiply", opacity: 0.08 },
  {
    theme: "pu",
    background: "#080e17",
    image: "linear-gradient(#c9a2270d 1px, transparent 1px), linear-gradient(90deg, #c9a2270d 1px, transparent 1px)",
    size: 44,
    blend: "normal",
    opacity: 0.13,
  },
];

/** The blended layer over the background, as RGB bytes row by row. */
async function drawBlended(page, { background, image, size, blend, opacity }) {
  await page.setContent(`<style>
    body { margin: 0; background: ${background}; }
    div { position: fixed; inset: 0; background-image: ${image}; background-size: ${size}px ${size}px;
          mix-blend-mode: ${blend}; opacity: ${opacity}; }
  </style><div></div>`);
  const png = await page.screenshot({ clip: { x: 0, y: 0, width: size, height: size } });
  // Runs in the page, where these are the browser's own.
  /* global createImageBitmap, fetch, OffscreenCanvas */
  return page.evaluate(async (base64) => {
    const picture = await createImageBitmap(await (await fetch(`data:image/png;base64,${base64}`)).blob());
    const canvas = new OffscreenCanvas(picture.width, picture.height);
    const context = canvas.getContext("2d");
    context.drawImage(picture, 0, 0);
    const rgba = context.getImageData(0, 0, picture.width, picture.height).data;
    return Array.from(rgba.filter((_, index) => index % 4 !== 3));
  }, png.toString("base64"));
}

const executablePath = process.env.CHROMIUM ?? execFileSync("sh", ["-c", "command -v chromium"], { encoding: "utf8" }).trim();
const browser = await chromium.launch({ executablePath });
const page = await browser.newPage({ viewport: { width: 200, height: 200 }, deviceScaleFactor: 1 });
for (const texture of THEMES) {
  const blended = await drawBlended(page, texture);
  const file = join(assets, `paper-${texture.theme}.png`);
  writeFileSync(file, pngFile(texture.size, texture.size, tileOver(texture.background, blended)));
  console.log(file);
}
await browser.close();
