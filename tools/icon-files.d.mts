export interface IconImage {
  size: number;
  png: Buffer;
}
export const ICNS_TYPES: [string, number][];
export const ICO_SIZES: number[];
export const ICNS_SIZES: number[];
export function pngSize(png: Buffer): { width: number; height: number };
export function icoFile(images: IconImage[]): Buffer;
export function icnsFile(images: IconImage[]): Buffer;
