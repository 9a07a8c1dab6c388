import fc from "fast-check";
import { inflateSync } from "node:zlib";
import { describe, expect, test } from "vitest";
import { pngSize } from "./icon-files.mjs";
import { pngFile, tileOver } from "./paper-tile.mjs";

const channels = (hex: string) => [1, 3, 5].map((at) => parseInt(hex.slice(at, at + 2), 16));

/** What the browser shows: the straight-alpha tile pixel painted over the flat background. */
function paintedOver(background: string, tile: Buffer): number[] {
  const base = channels(background);
  const shown: number[] = [];
  for (let at = 0; at < tile.length; at += 4) {
    const alpha = tile.readUInt8(at + 3) / 255;
    base.forEach((under, channel) => shown.push(tile.readUInt8(at + channel) * alpha + under * (1 - alpha)));
  }
  return shown;
}

describe("the paper tile", () => {
  // The themes' backgrounds, with the blends' darkest and lightest outcomes and a mixed pixel.
  test.each([
    ["#ffffff", [240, 238, 244]],
    ["#0b0908", [12, 8, 9]],
    ["#eae2d2", [220, 215, 200]],
    ["#080e17", [9, 14, 17]],
    ["#eae2d2", [0, 255, 128]],
  ])("painted over %s it gives back the blended pixel %j", (background, pixel) => {
    const shown = paintedOver(background, tileOver(background, pixel));
    shown.forEach((value, channel) => expect(Math.abs(value - (pixel[channel] ?? NaN))).toBeLessThanOrEqual(0.5));
  });

  test("gives back any blended pixel over any background within half a level", () => {
    const colour = fc.integer({ min: 0, max: 255 });
    const hex = fc.tuple(colour, colour, colour).map((rgb) => `#${rgb.map((value) => value.toString(16).padStart(2, "0")).join("")}`);
    fc.assert(
      fc.property(hex, fc.tuple(colour, colour, colour), (background, pixel) => {
        const shown = paintedOver(background, tileOver(background, pixel));
        return shown.every((value, channel) => Math.abs(value - (pixel[channel] ?? NaN)) <= 0.5);
      }),
    );
  });

  test("leaves the background's own colour fully transparent", () => {
    expect([...tileOver("#eae2d2", [234, 226, 210, 234, 226, 210])]).toEqual([0, 0, 0, 0, 0, 0, 0, 0]);
  });

  test("is written as a PNG of its size with every row's pixels", () => {
    const rgba = Buffer.from(Array.from({ length: 3 * 2 * 4 }, (_, index) => index * 7));
    const file = pngFile(3, 2, rgba);
    expect(pngSize(file)).toEqual({ width: 3, height: 2 });
    const data = file.subarray(file.indexOf("IDAT") + 4, file.indexOf("IEND") - 8);
    const rows = inflateSync(data);
    expect(Buffer.concat([rows.subarray(1, 13), rows.subarray(14, 26)])).toEqual(rgba);
    expect([rows[0], rows[13]]).toEqual([0, 0]);
  });
});
