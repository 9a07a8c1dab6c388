import { execFileSync } from "node:child_process";
import { readFileSync } from "node:fs";
import { describe, expect, test } from "vitest";
import { ICNS_SIZES, ICO_SIZES, icnsFile, icoFile, pngSize } from "./icon-files.mjs";

const source = new URL("../host/icons/icon.svg", import.meta.url).pathname;
const render = (size: number) => execFileSync("rsvg-convert", ["--width", String(size), "--height", String(size), source]);
const images = (sizes: number[]) => sizes.map((size) => ({ size, png: render(size) }));

/** Each entry of an .icns file as [type, pixel size of its PNG], walking the length prefixes. */
function icnsEntries(file: Buffer): [string, number][] {
  expect(file.toString("latin1", 0, 4)).toBe("icns");
  expect(file.readUInt32BE(4)).toBe(file.length);
  const entries: [string, number][] = [];
  for (let at = 8; at < file.length;) {
    const length = file.readUInt32BE(at + 4);
    entries.push([file.toString("latin1", at, at + 4), pngSize(file.subarray(at + 8, at + length)).width]);
    at += length;
  }
  return entries;
}

/** Each directory entry of an .ico file as [declared size, pixel size of the PNG it points at]. */
function icoEntries(file: Buffer): [number, number][] {
  expect([file.readUInt16LE(0), file.readUInt16LE(2)]).toEqual([0, 1]);
  return Array.from({ length: file.readUInt16LE(4) }, (_, index) => {
    const at = 6 + 16 * index;
    const png = file.subarray(file.readUInt32LE(at + 12), file.readUInt32LE(at + 12) + file.readUInt32LE(at + 8));
    return [file.readUInt8(at) || 256, pngSize(png).width];
  });
}

describe("icon containers", () => {
  test("an .icns file holds every 1x and 2x type with a PNG of its size", () => {
    // Apple's PNG types and the pixels each one stands for.
    expect(icnsEntries(icnsFile(images(ICNS_SIZES)))).toEqual([
      ["icp4", 16],
      ["icp5", 32],
      ["ic11", 32],
      ["icp6", 64],
      ["ic12", 64],
      ["ic07", 128],
      ["ic08", 256],
      ["ic13", 256],
      ["ic09", 512],
      ["ic14", 512],
      ["ic10", 1024],
    ]);
  });

  test("an .ico file points each directory entry at its own PNG, 256 written as 0", () => {
    const file = icoFile(images(ICO_SIZES));
    expect(icoEntries(file)).toEqual(ICO_SIZES.map((size) => [size, size]));
    expect(file.readUInt8(6 + 16 * ICO_SIZES.indexOf(256))).toBe(0);
  });

  test("a missing size or an image of the wrong size is refused", () => {
    expect(() => icoFile(images(ICO_SIZES.slice(1)))).toThrow("缺少 16×16 的图像");
    const wrong = images(ICO_SIZES).map(({ size, png }) => ({ size, png: size === 48 ? render(64) : png }));
    expect(() => icoFile(wrong)).toThrow("图像应为 48×48，实为 64×64");
    expect(() => pngSize(Buffer.from("GIF89a not a png at all"))).toThrow("不是 PNG 图像");
  });

  test("the committed bundle icons are the sizes the bundle names", () => {
    const icons = new URL("../host/icons/", import.meta.url);
    const sizes = ["32x32.png", "128x128.png", "128x128@2x.png"].map((name) => pngSize(readFileSync(new URL(name, icons))).width);
    expect(sizes).toEqual([32, 128, 256]);
    expect(icoEntries(readFileSync(new URL("icon.ico", icons))).map(([size]) => size)).toEqual(ICO_SIZES);
    expect(icnsEntries(readFileSync(new URL("icon.icns", icons)))).toHaveLength(11);
  });
});
