import { describe, expect, it } from "vitest";
import { guaById } from "./lookups";
import { lineBits, trigramLines, trigramRingPositions } from "./linePattern";
import { guaEntry } from "../../tests/fixtures/gua";

describe("lineBits", () => {
  it.each([
    ["ba.qian", [1, 1, 1]],
    ["ba.dui", [1, 1, 0]],
    ["ba.li", [1, 0, 1]],
    ["ba.zhen", [1, 0, 0]],
    ["ba.xun", [0, 1, 1]],
    ["ba.kan", [0, 1, 0]],
    ["ba.gen", [0, 0, 1]],
    ["ba.kun", [0, 0, 0]],
    ["hx.0001", [1, 1, 1, 1, 1, 1]],
    ["hx.0003", [1, 0, 0, 0, 1, 0]], // 水雷屯: 震 below, 坎 above
    ["hx.0011", [1, 1, 1, 0, 0, 0]], // 地天泰
    ["hx.0047", [0, 1, 0, 0, 1, 1]], // 风水涣
    ["hx.0059", [0, 1, 0, 1, 1, 0]], // 泽水困
    ["hx.0063", [1, 0, 1, 0, 1, 0]], // 水火既济
  ])("%s → %j", (id, pattern) => {
    expect(lineBits(guaEntry(id))).toEqual(pattern);
  });

  it.each([
    ["an unknown trigram character", { ...guaEntry("ba.qian"), symbol: "乾" }, [0, 0, 0]],
    ["an unknown lower trigram", { ...guaEntry("hx.0003"), lower_gua_id: "ba.none" }, [0, 0, 0, 0, 1, 0]],
    ["a missing upper trigram", { ...guaEntry("hx.0003"), upper_gua_id: null }, [1, 0, 0, 0, 0, 0]],
  ])("draws broken lines for %s", (_case, gua, pattern) => {
    expect(lineBits(gua)).toEqual(pattern);
  });

  it("gives each of the 64 hexagrams its own six lines", () => {
    const hexagrams = [...guaById.values()].filter((gua) => gua.kind === "hexagram");
    expect(new Set(hexagrams.map((gua) => lineBits(gua).join(""))).size).toBe(64);
  });
});

describe("trigram ring", () => {
  it("places the Later Heaven arrangement clockwise from 离 at the top", () => {
    expect(trigramRingPositions.map((position) => `${position.name}${position.angle}`)).toEqual([
      "离-90",
      "坤-45",
      "兑0",
      "乾45",
      "坎90",
      "艮135",
      "震180",
      "巽225",
    ]);
    for (const position of trigramRingPositions) {
      expect(position.pattern).toEqual(trigramLines.find((trigram) => trigram.name === position.name)?.pattern);
    }
  });
});
