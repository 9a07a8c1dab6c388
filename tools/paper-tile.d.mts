export function tileOver(background: string, blended: number[]): Buffer;
export function pngFile(width: number, height: number, rgba: Buffer): Buffer;
