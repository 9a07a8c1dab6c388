import { describe, expect, it } from "vitest";
import type { GuaEntry, PublicKnowledgeBase } from "./knowledgeBase";
import { publicKnowledgeBase } from "./knowledgeBase";
import {
  buildKnowledgeLookups,
  guaById,
  guaIdByName,
  guaNameById,
  hexagramTrigrams,
  knownGuas,
  knownSymbols,
  palaceById,
  symbolIdByName,
  symbolNameById,
} from "./lookups";
import { guaEntry } from "../../tests/fixtures/gua";

describe("name lookups", () => {
  it.each([
    ["水雷屯", "hx.0003"],
    ["乾为天", "hx.0001"],
    ["风水涣", "hx.0047"],
    ["泽水困", "hx.0059"],
    ["乾", "ba.qian"], // the trigram, never 乾为天
    ["坎", "ba.kan"],
    ["屯", undefined], // hexagram short names are not keys
    ["涣", undefined],
    ["小畜", undefined],
    [" 乾", undefined], // keys are exact
    ["天", undefined], // a nature image is an alias, not a name
  ])("guaIdByName %s → %s", (name, id) => {
    expect(guaIdByName.get(name)).toBe(id);
    expect(knownGuas.has(name)).toBe(id !== undefined);
  });

  it("knows every gua name and each trigram's short name, nothing else", () => {
    expect(knownGuas.size).toBe(72);
    expect(guaIdByName.size).toBe(72);
  });

  it.each([
    ["sym.001", "天"],
    ["sym.030", "龙"],
    ["sym.089", "五行"],
  ])("symbolNameById %s ↔ symbolIdByName %s", (id, name) => {
    expect(symbolNameById.get(id)).toBe(name);
    expect(symbolIdByName.get(name)).toBe(id);
    expect(knownSymbols.has(name)).toBe(true);
  });

  it.each([
    ["天空"], // a synonym, not a name
    ["sym.001"],
    ["天 "],
  ])("does not know the symbol %j", (name) => {
    expect(symbolIdByName.has(name)).toBe(false);
    expect(knownSymbols.has(name)).toBe(false);
  });

  it.each([
    ["hx.0003", "水雷屯"],
    ["ba.li", "离"],
    ["hx.0099", undefined],
  ])("guaNameById %s → %s", (id, name) => {
    expect(guaNameById.get(id)).toBe(name);
  });

  it("finds entries and palaces by id", () => {
    expect(guaById.size).toBe(72);
    expect(guaById.get("ba.qian")?.palace_id).toBe(6);
    expect(palaceById.get(5)).toMatchObject({ name: "中", gua_id: null });
    expect(palaceById.get(0)).toBeUndefined();
  });

  it("lets a later entry with the same name replace an earlier one", () => {
    const { content } = publicKnowledgeBase;
    const copy: GuaEntry = { ...guaEntry("hx.0029"), id: "hx.0099", name: "坎" };
    const kb: PublicKnowledgeBase = { ...publicKnowledgeBase, content: { ...content, gua: [...content.gua, copy] } };
    const lookups = buildKnowledgeLookups(kb);
    expect(lookups.guaIdByName.get("坎")).toBe("hx.0099");
    expect(lookups.guaIdByName.get("坎为水")).toBe("hx.0029");
  });
});

describe("hexagramTrigrams", () => {
  it("finds both trigrams of a hexagram and none of a trigram", () => {
    const tun = guaEntry("hx.0003");
    expect(hexagramTrigrams(tun)).toEqual({ upper: guaEntry("ba.kan"), lower: guaEntry("ba.zhen") });
    expect(hexagramTrigrams(guaEntry("ba.qian"))).toEqual({ upper: undefined, lower: undefined });
    expect(hexagramTrigrams({ ...tun, lower_gua_id: "ba.none" })).toEqual({ upper: guaEntry("ba.kan"), lower: undefined });
  });
});
