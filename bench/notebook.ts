import type { Record } from "../interface/data/record";
import { storedRecord } from "../tests/fixtures/records";

// Twenty thousand records shaped like a well-used notebook: sample-like texts,
// a third of them with a draw mention, a few tombstones.
const phrases = [
  "首次打开窗户飞向9位两只鸟",
  "走到松园路三位楼顶上停了一只鸟",
  "马路对面飞向三位两只鸟",
  "前面九位飞来，两只白鹭鸟",
  "从二位飞来7位，为27号飞向6位",
];
const sources = [null, null, "香港特码 07", "澳门平码 18", "大乐透 03.11.19.25.31.05.09", "福彩 3.12.15.20.26.31.16", null];

/**
 * Records for benchmarks.
 *
 * @example
 *   notebook(20_000).length; // 20000
 */
export function notebook(count: number): Record[] {
  return Array.from({ length: count }, (_, index) =>
    storedRecord({
      id: `rec.${index.toString(36).padStart(6, "0")}`,
      content: `${phrases[index % phrases.length] ?? ""}${index % 97}`,
      source: sources[index % sources.length] ?? null,
      shu: index % 101,
      occurred_at: index % 3 === 0 ? null : new Date(Date.UTC(2025, 0, 1) + index * 3_600_000).toISOString(),
      deleted_at: index % 50 === 0 ? "2026-01-01T00:00:00.000Z" : null,
    }),
  );
}

const derivation = "先看方位，再数飞鸟，合而得数；".repeat(12);

/**
 * The benchmark records of a well-used notebook: each with a derivation, two tags
 * (of `tag.0` … `tag.39`) and knowledge-base links; 20,000 of them make an exchange
 * file of about 10 MB.
 *
 * @example
 *   wellUsedNotebook(20_000)[0].tag_ids; // ["tag.0", "tag.7"]
 */
export function wellUsedNotebook(count: number): Record[] {
  return notebook(count).map((record, index) => ({
    ...record,
    derivation,
    tag_ids: [`tag.${index % 40}`, `tag.${(index + 7) % 40}`],
    symbol_ids: ["sym.001", "sym.002"],
    gua_ids: ["ba.qian", "hx.0003"],
  }));
}
