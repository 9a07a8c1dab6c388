// The two icon containers the bundle needs, both plain wrappers around PNG images:
// Windows' .ico (PNG entries, read since Windows Vista) and macOS' .icns.

import { Buffer } from "node:buffer";

/** The .icns type of each pixel size; a size with two types is written under both (1x and 2x). */
export const ICNS_TYPES = [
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
];

/** The pixel sizes an .ico file carries. */
export const ICO_SIZES = [16, 24, 32, 48, 64, 128, 256];

/** The pixel sizes the .icns file needs. */
export const ICNS_SIZES = [...new Set(ICNS_TYPES.map(([, size]) => size))];

/** Width and height of a PNG, from its header chunk. */
export function pngSize(png) {
  const signature = "89504e470d0a1a0a";
  if (png.length < 24 || png.subarray(0, 8).toString("hex") !== signature || png.toString("latin1", 12, 16) !== "IHDR") {
    throw new Error("不是 PNG 图像");
  }
  return { width: png.readUInt32BE(16), height: png.readUInt32BE(20) };
}

/** The square PNG of each size, checked against what it claims to be. */
function bySize(images, sizes) {
  const found = new Map(images.map(({ size, png }) => [size, png]));
  return sizes.map((size) => {
    const png = found.get(size);
    if (!png) throw new Error(`缺少 ${size}×${size} 的图像`);
    const { width, height } = pngSize(png);
    if (width !== size || height !== size) throw new Error(`图像应为 ${size}×${size}，实为 ${width}×${height}`);
    return { size, png };
  });
}

/**
 * An .ico file of PNG entries.
 *
 * @example
 *   icoFile(ICO_SIZES.map((size) => ({ size, png: render(size) })));
 */
export function icoFile(images) {
  const entries = bySize(images, ICO_SIZES);
  const header = Buffer.alloc(6 + 16 * entries.length);
  header.writeUInt16LE(0, 0);
  header.writeUInt16LE(1, 2); // 1: icon
  header.writeUInt16LE(entries.length, 4);
  let offset = header.length;
  entries.forEach(({ size, png }, index) => {
    const at = 6 + 16 * index;
    header.writeUInt8(size >= 256 ? 0 : size, at); // 0 stands for 256
    header.writeUInt8(size >= 256 ? 0 : size, at + 1);
    header.writeUInt16LE(1, at + 4); // colour planes
    header.writeUInt16LE(32, at + 6); // bits per pixel
    header.writeUInt32LE(png.length, at + 8);
    header.writeUInt32LE(offset, at + 12);
    offset += png.length;
  });
  return Buffer.concat([header, ...entries.map(({ png }) => png)]);
}

/**
 * An .icns file: the magic, the total length, then one typed, length-prefixed PNG per type.
 *
 * @example
 *   icnsFile(ICNS_SIZES.map((size) => ({ size, png: render(size) })));
 */
export function icnsFile(images) {
  const pngs = new Map(bySize(images, ICNS_SIZES).map(({ size, png }) => [size, png]));
  const chunks = ICNS_TYPES.map(([type, size]) => {
    const png = pngs.get(size);
    const head = Buffer.alloc(8);
    head.write(type, 0, "latin1");
    head.writeUInt32BE(8 + png.length, 4);
    return Buffer.concat([head, png]);
  });
  const head = Buffer.alloc(8);
  head.write("icns", 0, "latin1");
  head.writeUInt32BE(8 + chunks.reduce((sum, chunk) => sum + chunk.length, 0), 4);
  return Buffer.concat([head, ...chunks]);
}
