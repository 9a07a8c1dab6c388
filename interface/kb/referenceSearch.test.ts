import { describe, expect, it } from "vitest";
import { figureList } from "./figures";
import type { KnowledgeBaseContent, PalaceEntry } from "./knowledgeBase";
import { publicKnowledgeBase } from "./knowledgeBase";
import { searchReference, type ReferenceHit } from "./referenceSearch";
import { guaEntry } from "../../tests/fixtures/gua";

const data = publicKnowledgeBase.content;
const search = (query: string) => searchReference(data, figureList, query);
const brief = (hits: ReferenceHit[]) => hits.map((hit) => `${hit.kind}:${hit.name}:${hit.score}`);
const byName = (a: string, b: string) => a.localeCompare(b);

describe("the worked examples", () => {
  it("乾 finds the palace, the trigram and the hexagram exactly, then 离 by its brief", () => {
    expect(brief(search("乾"))).toEqual(["palace:乾宫:5", "bagua:乾:5", "hexagram:乾为天:5", "bagua:离:1"]);
    expect(search("乾")[0]).toEqual({ kind: "palace", id: "6", name: "乾宫", meta: "西北 · 金", score: 5 });
  });

  it("6 finds only the trigram 乾, through its number alias", () => {
    expect(search("6")).toEqual([{ kind: "bagua", id: "ba.qian", name: "乾", meta: "天 · 西北 · 金", score: 1 }]);
  });

  it("水 finds 坎 first, then the hexagrams beginning with 水, those holding it, and last the palace 坎宫", () => {
    const hits = search("水");
    expect(hits).toHaveLength(17);
    expect(brief(hits.slice(0, 1))).toEqual(["bagua:坎:5"]);
    const beginning = hits.slice(1, 8);
    const holding = hits.slice(8, 16);
    expect(beginning.every((hit) => hit.kind === "hexagram" && hit.score === 3 && hit.name.startsWith("水"))).toBe(true);
    expect(holding.every((hit) => hit.kind === "hexagram" && hit.score === 2 && !hit.name.startsWith("水") && hit.name.includes("水"))).toBe(true);
    expect(brief(hits.slice(16))).toEqual(["palace:坎宫:1"]);
    // Equal score and kind: by name in the platform's collation.
    for (const group of [beginning, holding]) expect(group.map((hit) => hit.name)).toEqual(group.map((hit) => hit.name).sort(byName));
    expect(hits.find((hit) => hit.name === "水雷屯")).toMatchObject({ id: "hx.0003", meta: "坎上 · 震下" });
  });
});

describe("queries", () => {
  it.each([
    ["", 0],
    ["   ", 0],
    [" 乾 ", 4], // trimmed
  ])("%j gives %i hits", (query, count) => {
    expect(search(query)).toHaveLength(count);
  });

  it("compares lower-cased texts", () => {
    const entry = { ...guaEntry("ba.qian"), id: "ba.test", name: "Tian", short_name: "Tian", nature_image: null, keywords: ["Sky"] };
    const small: Pick<KnowledgeBaseContent, "palace" | "gua" | "alias"> = { palace: [], gua: [entry], alias: [] };
    expect(searchReference(small, [], "TIAN").map((hit) => hit.score)).toEqual([5]);
    expect(searchReference(small, [], "sKY").map((hit) => hit.score)).toEqual([1]);
  });

  it("finds figures by title and by their other texts, with the subtitle as meta", () => {
    expect(search("相位图")[0]).toEqual({
      kind: "figure",
      id: "fig.xiangwei",
      name: "相位图 · 三观界形法术数图",
      meta: "手绘参考稿 · 天 / 地 / 人 · 形法术数",
      score: 3,
    });
    expect(brief(search("手稿原图"))).toEqual(["figure:手稿原图:5"]);
    const byCaption = search("口传");
    expect(byCaption.map((hit) => `${hit.kind}:${hit.score}`)).toEqual(["figure:1", "figure:1"]);
    expect(byCaption.map((hit) => hit.name)).toEqual(
      figureList
        .slice(0, 2)
        .map((figure) => figure.title)
        .sort(byName),
    );
  });
});

describe("ordering and texts", () => {
  it("ranks by score, then palaces, trigrams, hexagrams, figures", () => {
    const hits = search("土"); // an element alias, a palace element, palace keywords
    const ranks = hits.map((hit) => [-hit.score, ["palace", "bagua", "hexagram", "figure"].indexOf(hit.kind)] as const);
    expect(ranks).toEqual([...ranks].sort((a, b) => a[0] - b[0] || a[1] - b[1]));
    expect(hits.map((hit) => hit.kind)).toContain("palace");
  });

  it("finds a palace by its keywords, the centre by its own name", () => {
    expect(search("陷").map((hit) => hit.name)).toEqual(["坎宫"]);
    expect(search("中央").map((hit) => hit.name)).toEqual(["中宫"]);
    expect(search("中")[0]).toEqual({ kind: "palace", id: "5", name: "中宫", meta: "中央 · 土", score: 5 });
  });

  it("writes a missing element and a missing trigram as —", () => {
    const palace = { ...data.palace[0], element: "" } as PalaceEntry;
    const hexagram = { ...guaEntry("hx.0001"), lower_gua_id: "ba.none" };
    const hits = searchReference({ palace: [palace], gua: [...data.gua.slice(0, 8), hexagram], alias: [] }, [], "坎");
    expect(hits.find((hit) => hit.kind === "palace")?.meta).toBe("正北 · —");
    expect(searchReference({ palace: [], gua: [hexagram], alias: [] }, [], "乾为天")[0]?.meta).toBe("—上 · —下");
  });
});
