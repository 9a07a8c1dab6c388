import { describe, expect, it } from "vitest";
import { readFileSync } from "node:fs";
import type { GuaEntry } from "./knowledgeBase";
import { publicKnowledgeBase } from "./knowledgeBase";
import { knowledgeBaseChecksum } from "./knowledgeBaseChecksum.js";

const kb = publicKnowledgeBase;
const { palace, gua, symbol, symbol_gua: links, alias } = kb.content;
const trigrams = gua.filter((entry) => entry.kind === "bagua");
const hexagrams = gua.filter((entry) => entry.kind === "hexagram");
const trigramById = new Map(trigrams.map((entry) => [entry.id, entry]));
const trigramNamed = (name: string): GuaEntry => {
  const found = trigrams.find((entry) => entry.name === name);
  if (!found) throw new Error(`no trigram ${name}`);
  return found;
};
const linksOf = (symbolId: string) => links.filter((link) => link.symbol_id === symbolId);
const symbolNamed = (name: string) => symbol.find((entry) => entry.name === name);
const countBy = <T>(items: readonly T[], key: (item: T) => string) =>
  items.reduce<Record<string, number>>((counts, item) => ({ ...counts, [key(item)]: (counts[key(item)] ?? 0) + 1 }), {});

describe("the shipped file", () => {
  it("stores the checksum of its own content", async () => {
    const onDisk = JSON.parse(readFileSync(new URL("./public-kb.json", import.meta.url), "utf8")) as typeof kb;
    expect(onDisk.checksum).toMatch(/^sha256:[0-9a-f]{64}$/);
    expect(await knowledgeBaseChecksum(onDisk.content)).toBe(onDisk.checksum);
  });

  it("has the header members in order, and the content sections in order", () => {
    expect(Object.keys(kb)).toEqual(["kb_format", "kb_version", "kb_name", "released_at", "source", "license", "counts", "checksum", "content"]);
    expect(Object.keys(kb.content)).toEqual(["palace", "gua", "symbol", "symbol_gua", "alias"]);
    expect(kb).toMatchObject({
      kb_format: "jiugong-public-kb",
      kb_version: 1,
      kb_name: "九宫八卦公共知识库",
      released_at: "2026-10-21",
      source: "《周易·说卦传》（八卦象意） + 通行本《周易》（六十四卦卦序与上下卦） + 洛书九宫（方位五行）",
      license: "CC BY-SA 4.0（象意解读部分为传统公共知识；编排与结构由本项目维护）",
      counts: { palace: 9, gua: 72, symbol: 89, symbol_gua: 144, alias: 257 },
    });
  });
});

describe("counts", () => {
  it("has every section at its declared size", () => {
    expect({ palace: palace.length, gua: gua.length, symbol: symbol.length, symbol_gua: links.length, alias: alias.length }).toEqual(kb.counts);
    expect([trigrams.length, hexagrams.length]).toEqual([8, 64]);
    expect(gua.slice(0, 8).every((entry) => entry.kind === "bagua")).toBe(true);
  });

  it("has the symbols of each category", () => {
    expect(countBy(symbol, (entry) => entry.category)).toEqual({
      自然象: 8,
      天象: 9,
      植物: 10,
      动物: 12,
      地形: 12,
      器物: 12,
      人体: 8,
      人物: 10,
      颜色: 6,
      数字: 2,
    });
    const withSub = symbol.filter((entry) => entry.sub_category !== null).map((entry) => `${entry.name}（${entry.sub_category}）`);
    expect(withSub).toEqual(["树木（乔木/灌木）", "竹（禾本）", "松柏（乔木）", "花草（草本）", "藤蔓（藤本）", "稻麦（作物）", "莲花（水生）"]);
  });

  it("has the symbol names in id order", () => {
    expect(symbol.map((entry) => entry.name).join(" ")).toBe(
      "天 地 雷 风 水 火 山 泽 日 月 星 云 雨 霜 露 虹 电 树木 竹 松柏 花草 藤蔓 果实 根 枝叶 稻麦 莲花 " +
        "马 牛 龙 鸡 猪 狗 羊 龟 鼠 虎 蛇 鱼 路 沟渠 门 墙 井 灶 桥 石 洞穴 墓地 田 城 " +
        "车 舟 刀剑 绳 布帛 釜 弓轮 甲胄 玉 金 冰 镜 首 腹 足 股 耳 目 手 口 " +
        "父 母 长男 长女 中男 中女 少男 少女 君 巫 青 赤 黄 白 黑 玄黄 洛书数 五行",
    );
  });

  it("has 58 primary and 86 secondary links, one primary at most per symbol and stored first", () => {
    expect(countBy(links, (link) => String(link.weight))).toEqual({ 3: 58, 1: 86 });
    const primaries = symbol.map((entry) => linksOf(entry.id).filter((link) => link.weight === 3).length);
    expect(countBy(primaries, String)).toEqual({ 1: 58, 0: 31 });
    for (const entry of symbol) {
      const group = linksOf(entry.id);
      expect(group.length).toBeGreaterThan(0);
      expect(group.slice(1).every((link) => link.weight === 1)).toBe(true);
    }
  });

  it("stores the links grouped by symbol in symbol order", () => {
    const order = links.map((link) => link.symbol_id);
    expect(order).toEqual([...order].sort());
  });

  it("has the aliases in three blocks", () => {
    const blocks = [alias.slice(0, 155), alias.slice(155, 193), alias.slice(193)];
    expect(blocks.map((block) => block.length)).toEqual([155, 38, 64]);
    expect(blocks[0]?.every((entry) => entry.kind === "synonym" && entry.target_type === "symbol" && entry.weight === 1)).toBe(true);
    expect(blocks[2]?.every((entry) => entry.kind === "abbr" && entry.target_type === "gua" && entry.weight === 1.2)).toBe(true);
    expect(countBy(alias, (entry) => entry.kind)).toEqual({ synonym: 171, element: 6, direction: 8, number: 8, abbr: 64 });
  });
});

describe("identifiers and references", () => {
  it("uses the id forms of each section, in order", () => {
    expect(palace.map((entry) => entry.id)).toEqual([1, 2, 3, 4, 5, 6, 7, 8, 9]);
    expect(trigrams.map((entry) => entry.id)).toEqual(["ba.qian", "ba.kun", "ba.zhen", "ba.xun", "ba.kan", "ba.li", "ba.gen", "ba.dui"]);
    expect(hexagrams.map((entry) => entry.id)).toEqual(hexagrams.map((_, index) => `hx.${String(index + 1).padStart(4, "0")}`));
    expect(hexagrams.map((entry) => entry.seq)).toEqual(hexagrams.map((_, index) => index + 1));
    expect(symbol.map((entry) => entry.id)).toEqual(symbol.map((_, index) => `sym.${String(index + 1).padStart(3, "0")}`));
    expect(alias.map((entry) => entry.id)).toEqual(alias.map((_, index) => `al.${String(index + 1).padStart(4, "0")}`));
  });

  it("resolves every reference", () => {
    const guaIds = new Set(gua.map((entry) => entry.id));
    const symbolIds = new Set(symbol.map((entry) => entry.id));
    for (const entry of hexagrams) {
      expect(trigramById.has(entry.upper_gua_id ?? "")).toBe(true);
      expect(trigramById.has(entry.lower_gua_id ?? "")).toBe(true);
    }
    for (const link of links) {
      expect(symbolIds.has(link.symbol_id)).toBe(true);
      expect(trigramById.has(link.gua_id)).toBe(true);
    }
    for (const entry of alias) {
      expect((entry.target_type === "symbol" ? symbolIds : guaIds).has(entry.target_id)).toBe(true);
      expect(entry.norm).toBe(entry.term);
    }
  });

  it("lets each palace and its trigram agree on direction and element", () => {
    for (const entry of palace) {
      if (entry.id === 5) {
        expect(entry).toMatchObject({ name: "中", gua_id: null, element: "土" });
        continue;
      }
      const trigram = trigramById.get(entry.gua_id ?? "");
      expect(trigram).toMatchObject({ name: entry.name, palace_id: entry.id, direction: entry.direction, element: entry.element });
    }
  });

  it("keeps names unique and apart", () => {
    const guaNames = gua.map((entry) => entry.name);
    expect(new Set(guaNames).size).toBe(72);
    expect(new Set(symbol.map((entry) => entry.name)).size).toBe(89);
    const trigramNames = new Set(trigrams.map((entry) => entry.name));
    expect(hexagrams.filter((entry) => trigramNames.has(entry.name))).toEqual([]);
  });
});

describe("gua entries", () => {
  it("draws trigram characters from U+2630–U+2637 and hexagram characters as U+4DC0 + seq − 1", () => {
    expect(trigrams.map((entry) => entry.symbol).join("")).toBe("☰☷☳☴☵☲☶☱");
    for (const entry of hexagrams) expect(entry.symbol.codePointAt(0)).toBe(0x4dc0 + entry.seq - 1);
  });

  it("names hexagrams by rule from their trigrams", () => {
    for (const entry of hexagrams) {
      const upper = trigramById.get(entry.upper_gua_id ?? "");
      const lower = trigramById.get(entry.lower_gua_id ?? "");
      const expected = upper === lower ? `${entry.short_name}为${upper?.nature_image}` : `${upper?.nature_image}${lower?.nature_image}${entry.short_name}`;
      expect(entry.name).toBe(expected);
      if (upper === lower) expect(entry.short_name).toBe(upper?.name);
    }
    expect(hexagrams.map((entry) => entry.short_name).join(" ")).toBe(
      "乾 坤 屯 蒙 需 讼 师 比 小畜 履 泰 否 同人 大有 谦 豫 随 蛊 临 观 噬嗑 贲 剥 复 无妄 大畜 颐 大过 坎 离 " +
        "咸 恒 遁 大壮 晋 明夷 家人 睽 蹇 解 损 益 夬 姤 萃 升 涣 井 革 鼎 震 艮 渐 归妹 丰 旅 巽 兑 困 节 中孚 小过 既济 未济",
    );
  });

  it.each([
    ["hx.0001", "乾为天", "ba.qian", "ba.qian"],
    ["hx.0003", "水雷屯", "ba.kan", "ba.zhen"],
    ["hx.0009", "风天小畜", "ba.xun", "ba.qian"],
    ["hx.0029", "坎为水", "ba.kan", "ba.kan"],
    // These two are swapped against the usual sequence: 涣 stands at 47, 困 at 59.
    ["hx.0047", "风水涣", "ba.xun", "ba.kan"],
    ["hx.0059", "泽水困", "ba.dui", "ba.kan"],
    ["hx.0064", "火水未济", "ba.li", "ba.kan"],
  ])("%s is %s", (id, name, upper, lower) => {
    expect(gua.find((entry) => entry.id === id)).toMatchObject({ name, upper_gua_id: upper, lower_gua_id: lower });
  });

  it("keeps trigram attributes on trigrams only", () => {
    for (const entry of hexagrams) {
      expect(entry).toMatchObject({ palace_id: null, direction: null, element: null, yin_yang: null, nature_image: null, brief: null, keywords: [] });
    }
    for (const entry of trigrams) {
      expect(entry).toMatchObject({ short_name: entry.name, upper_gua_id: null, lower_gua_id: null });
      expect(entry.brief?.startsWith(`${entry.name}为${entry.keywords[0]}，`)).toBe(true);
      expect(entry.keywords.length).toBeGreaterThanOrEqual(9);
    }
  });
});

describe("symbols, links and aliases", () => {
  it.each([
    ["天", [["ba.qian", 3, "乾为天"]]],
    [
      "地",
      [
        ["ba.kun", 3, "坤为地"],
        ["ba.gen", 1, "高地属艮"],
      ],
    ],
    ["洛书数", ["坎一", "坤二", "震三", "巽四", "乾六", "兑七", "艮八", "离九"].map((note) => [trigramNamed(note[0] ?? "").id, 1, note])],
    ["五行", ["坎", "坤", "震", "巽", "乾", "兑", "艮", "离"].map((name) => [trigramNamed(name).id, 1, trigramNamed(name).element])],
  ])("links %s as given", (name, expected) => {
    const id = symbolNamed(name)?.id ?? "";
    expect(linksOf(id).map((link) => [link.gua_id, link.weight, link.note])).toEqual(expected);
  });

  it("links 车 to three trigrams", () => {
    expect(linksOf(symbolNamed("车")?.id ?? "")).toHaveLength(3);
  });

  it("gives every symbol but 龙, 羊, 鼠 and 虎 an everyday word", () => {
    const named = new Set(alias.filter((entry) => entry.target_type === "symbol").map((entry) => entry.target_id));
    expect(symbol.filter((entry) => !named.has(entry.id)).map((entry) => entry.name)).toEqual(["龙", "羊", "鼠", "虎"]);
    expect(alias.slice(0, 3).map((entry) => [entry.term, entry.target_id])).toEqual([
      ["天空", "sym.001"],
      ["苍穹", "sym.001"],
      ["大地", "sym.002"],
    ]);
  });

  it("names each trigram by image, name, element, direction and palace number", () => {
    const block = alias.slice(155, 193).map((entry) => `${entry.term}:${entry.kind}:${entry.weight}:${entry.target_id}`);
    const expected = trigrams.flatMap((entry) => [
      `${entry.nature_image}:synonym:1.2:${entry.id}`,
      `${entry.name}卦:synonym:1:${entry.id}`,
      ...(entry.name === "坎" || entry.name === "离" ? [] : [`${entry.element}:element:1:${entry.id}`]),
      `${entry.direction?.replace("正", "")}:direction:1:${entry.id}`,
      `${entry.palace_id}:number:0.8:${entry.id}`,
    ]);
    expect(block).toEqual(expected);
    expect(block.slice(0, 5)).toEqual([
      "天:synonym:1.2:ba.qian",
      "乾卦:synonym:1:ba.qian",
      "金:element:1:ba.qian",
      "西北:direction:1:ba.qian",
      "6:number:0.8:ba.qian",
    ]);
  });

  it("abbreviates each hexagram by its short name", () => {
    expect(alias.slice(193).map((entry) => [entry.term, entry.target_id])).toEqual(hexagrams.map((entry) => [entry.short_name, entry.id]));
    expect(alias.find((entry) => entry.term === "涣")?.target_id).toBe("hx.0047");
    expect(alias.find((entry) => entry.term === "困")?.target_id).toBe("hx.0059");
  });

  it("keeps the builtin stamps on every entry", () => {
    const stamp = "2026-10-21T00:00:00+08:00";
    for (const entry of [...gua, ...symbol]) expect(entry).toMatchObject({ is_builtin: 1, builtin_version: 1, created_at: stamp, updated_at: stamp });
    for (const entry of symbol) expect(entry).toMatchObject({ keywords: [], image_path: null, use_count: 0 });
    for (const entry of alias) expect(entry).toMatchObject({ is_builtin: 1, created_at: stamp });
  });
});

describe("texts the reference search relies on", () => {
  // What a trigram is found by: its texts and the terms of the aliases naming it.
  const searchable = (entry: GuaEntry) =>
    [
      entry.name,
      entry.nature_image,
      entry.direction,
      entry.element,
      ...entry.keywords,
      entry.brief,
      ...alias.filter((a) => a.target_id === entry.id).map((a) => a.term),
    ].join(" ");

  it.each([
    ["乾", ["乾", "离"]], // 离's brief keeps the classic "为乾卦"
    ["水", ["坎"]],
    ["6", ["乾"]],
  ])("mentions %s in the texts of trigrams %j only", (query, names) => {
    expect(trigrams.filter((entry) => searchable(entry).includes(query)).map((entry) => entry.name)).toEqual(names);
  });
});
