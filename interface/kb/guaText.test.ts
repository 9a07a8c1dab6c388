import { describe, expect, it } from "vitest";
import type { GuaEntry } from "./knowledgeBase";
import { guaById } from "./lookups";
import { guaDescription, guaKeywords } from "./guaText";
import { guaEntry } from "../../tests/fixtures/gua";

describe("guaKeywords", () => {
  it("keeps a trigram's own keywords", () => {
    expect(guaKeywords(guaEntry("ba.dui"))).toEqual(["泽", "少女", "巫", "口舌", "毁折", "附决", "刚卤", "妾", "羊"]);
  });

  it("derives a hexagram's from its upper trigram first", () => {
    expect(guaKeywords(guaEntry("hx.0003"))).toEqual(["水", "沟渎", "隐伏", "矫輮", "弓轮", "加忧", "心病", "耳痛"]);
  });

  it("gives every hexagram of this data set its upper trigram's first eight keywords", () => {
    for (const gua of [...guaById.values()].filter((item) => item.kind === "hexagram")) {
      expect(guaKeywords(gua)).toEqual(guaEntry(gua.upper_gua_id ?? "").keywords.slice(0, 8));
    }
  });

  it.each([
    ["repeats removed, upper first", { upper: ["a", "b", "a"], lower: ["b", "c"] }, ["a", "b", "c"]],
    ["at most eight", { upper: ["1", "2", "3", "4", "5"], lower: ["6", "7", "8", "9"] }, ["1", "2", "3", "4", "5", "6", "7", "8"]],
    ["a missing trigram contributes none", { upper: null, lower: ["x", "y"] }, ["x", "y"]],
  ])("with short trigram lists: %s", (_case, keywords, expected) => {
    const trigram = (id: string, list: string[]): GuaEntry => ({ ...guaEntry("ba.qian"), id, keywords: list });
    const byId = new Map<string, GuaEntry>();
    if (keywords.upper) byId.set("up", trigram("up", keywords.upper));
    byId.set("down", trigram("down", keywords.lower));
    expect(guaKeywords({ ...guaEntry("hx.0003"), upper_gua_id: "up", lower_gua_id: "down" }, byId)).toEqual(expected);
  });
});

describe("guaDescription", () => {
  it.each([
    ["hx.0003", "上坎（水）下震（雷）；水、沟渎、隐伏在上，雷、龙、玄黄在下。"],
    ["hx.0001", "上乾（天）下乾（天）；天、圆、君在上，天、圆、君在下。"],
    ["hx.0047", "上巽（风）下坎（水）；木、风、长女在上，水、沟渎、隐伏在下。"],
    ["ba.qian", "乾为天，为圆，为君，为父，为玉，为金，为寒，为冰，为大赤，为良马，为老马，为瘠马，为驳马，为木果。"],
  ])("%s → %s", (id, text) => {
    expect(guaDescription(guaEntry(id))).toBe(text);
  });

  it.each([
    ["an unknown lower trigram", { lower_gua_id: "ba.none" }],
    ["a missing upper trigram", { upper_gua_id: null }],
  ])("has none with %s", (_case, change) => {
    expect(guaDescription({ ...guaEntry("hx.0003"), ...change })).toBe("（暂无）");
  });

  it("writes a dash for a trigram without an image", () => {
    const byId = new Map(guaById);
    byId.set("ba.kan", { ...guaEntry("ba.kan"), nature_image: null });
    expect(guaDescription(guaEntry("hx.0003"), byId)).toBe("上坎（—）下震（雷）；水、沟渎、隐伏在上，雷、龙、玄黄在下。");
  });
});
