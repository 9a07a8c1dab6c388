// The paper tile's arithmetic (tools/paper-textures.mjs draws the textures with it):
// the straight-alpha pixels that, painted over a flat background, give the pixels
// a blended layer gave over it, and a PNG file of them.

import { Buffer } from "node:buffer";
import { crc32, deflateSync } from "node:zlib";

/**
 * The RGBA tile that, painted over `background`, gives `blended`: per pixel the
 * least alpha that reaches every channel, then the colour that hits it.
 */
export function tileOver(background, blended) {
  const base = [1, 3, 5].map((at) => parseInt(background.slice(at, at + 2), 16));
  const tile = Buffer.alloc((blended.length / 3) * 4);
  for (let pixel = 0; pixel * 3 < blended.length; pixel += 1) {
    const wanted = blended.slice(pixel * 3, pixel * 3 + 3);
    let alpha = 0;
    wanted.forEach((value, channel) => {
      const under = base[channel];
      const needed = value < under ? (under - value) / under : value > under ? (value - under) / (255 - under) : 0;
      alpha = Math.max(alpha, Math.ceil(needed * 255));
    });
    wanted.forEach((value, channel) => {
      const premultiplied = value - (base[channel] * (255 - alpha)) / 255;
      tile[pixel * 4 + channel] = alpha === 0 ? 0 : Math.round(Math.min(255, Math.max(0, (premultiplied * 255) / alpha)));
    });
    tile[pixel * 4 + 3] = alpha;
  }
  return tile;
}

/** A PNG file of RGBA pixels (colour type 6, no interlace, filter None on each row). */
export function pngFile(width, height, rgba) {
  const chunk = (type, data) => {
    const length = Buffer.alloc(4);
    length.writeUInt32BE(data.length);
    const body = Buffer.concat([Buffer.from(type, "latin1"), data]);
    const check = Buffer.alloc(4);
    check.writeUInt32BE(crc32(body));
    return Buffer.concat([length, body, check]);
  };
  const header = Buffer.alloc(13);
  header.writeUInt32BE(width, 0);
  header.writeUInt32BE(height, 4);
  header.set([8, 6, 0, 0, 0], 8);
  const rows = Buffer.alloc(height * (width * 4 + 1));
  for (let row = 0; row < height; row += 1) rgba.copy(rows, row * (width * 4 + 1) + 1, row * width * 4, (row + 1) * width * 4);
  return Buffer.concat([
    Buffer.from([0x89, 0x50, 0x4e, 0x47, 0x0d, 0x0a, 0x1a, 0x0a]),
    chunk("IHDR", header),
    chunk("IDAT", deflateSync(rows, { level: 9 })),
    chunk("IEND", Buffer.alloc(0)),
  ]);
}
