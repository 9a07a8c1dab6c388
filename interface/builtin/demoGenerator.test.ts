// The generator works in local time; a fixed zone makes the expected instants exact.
process.env.TZ = "Asia/Shanghai";

import { describe, expect, test } from "vitest";
import { contentProblem } from "../data/validation";
import { generateDemoRecords } from "./demoGenerator";
import { demoBannerText, demoSeedRequested } from "./demoTrigger";

const now = new Date(2026, 11, 6, 15, 0); // 2026-12-06 15:00 local
const ids = { birdTag: "tag.bird", morningTag: "tag.morning", directionTag: "tag.direction", symbolIds: ["sym.001", "sym.002"], guaIds: ["ba.zhen"] };

describe("generateDemoRecords", () => {
  test("four records from 2026-12-06 15:00: three on that day, the fourth a day earlier, numbers 0 to 3", () => {
    const records = generateDemoRecords(4, { now, ...ids });
    expect(records.map((record) => [record.id, record.shu, record.occurred_at])).toEqual([
      ["stress.00000", 0, "2026-12-05T22:40:00.000Z"], // 06:40 local on 2026-12-06
      ["stress.00001", 1, "2026-12-06T02:20:00.000Z"], // 10:20
      ["stress.00002", 2, "2026-12-06T06:10:00.000Z"], // 14:10
      ["stress.00003", 3, "2026-12-04T22:40:00.000Z"], // 06:40 on 2026-12-05
    ]);
    expect(records.map((record) => record.created_at)).toEqual([
      "2026-12-06T07:00:00.000Z",
      "2026-12-06T06:59:00.000Z",
      "2026-12-06T06:58:00.000Z",
      "2026-12-06T06:57:00.000Z",
    ]);
    expect(records.map((record) => record.derivation)).toEqual(["按方位、只数与时辰合算，得此数。", null, null, null]);
    expect(records[0]).toMatchObject({
      source: null,
      occurred_precision: "minute",
      tag_ids: ["tag.bird", "tag.morning", "tag.direction"],
      symbol_ids: ["sym.001"],
      gua_ids: ["ba.zhen"],
      updated_at: "2026-12-06T07:00:00.000Z",
      deleted_at: null,
    });
    // Record 3 is a bird seen at a mod 3 = 0, so it carries the bird tag alone; no other record has symbols or guas.
    expect(records.slice(1).map((record) => [record.tag_ids, record.symbol_ids, record.gua_ids])).toEqual([
      [[], [], []],
      [[], [], []],
      [["tag.bird"], [], []],
    ]);
  });

  test("writes the three sentence patterns from the phrase tables", () => {
    const [first, second, third] = generateDemoRecords(3, { now });
    expect(first?.content).toBe(
      "清晨五点四十，天刚蒙蒙亮，东边有一层鱼肚白。我打开窗户，看见两只白鹭从东南方向飞来，朝九位方向飞走。楼下早点摊刚支起来，路上还没什么人。",
    );
    expect(second?.content).toBe(
      "站在楼顶的水泥台上的时候，早上六点二十，云压得很低，像是要下雨。一只八哥在草地上低头啄食，朝马路对面飞去。对面的窗户也打开了，有人在阳台上收衣服。",
    );
    expect(third?.content).toBe(
      "上午八点五十，雾还没散，远处的楼只看得见轮廓。经过小区东门，三只麻雀从东南方向飞来；过了一会儿，顺着风往西北去了。手机上看时间，已经过去了一刻钟。",
    );
  });

  test("adds the numbered notes, wraps the numbers at 101, and follows the subject and tag rules", () => {
    const records = generateDemoRecords(3000, { now, ...ids });
    expect(records).toHaveLength(3000);
    expect(records.at(-1)?.id).toBe("stress.02999");
    expect(records[13]?.content.endsWith(" 编号 26 的鸟从窗前飞走。")).toBe(true);
    expect(records[17]?.content.endsWith(" 今天飞走了好几只。")).toBe(true);
    expect(records[19]?.content.endsWith(" 一只鸟飞过屋檐。")).toBe(true);
    expect([records[100]?.shu, records[101]?.shu]).toEqual([100, 0]);
    // A person (a mod 10 = 7 or 8) or a cat (9) never carries the bird or direction tag.
    expect(records[7]?.content).toContain("楼下卖菜的阿姨");
    expect(records[9]?.content).toContain("一只橘猫");
    expect(records[30]?.tag_ids).toEqual(["tag.bird", "tag.direction"]); // 30 mod 7 = 2: not morning
    expect(records[39]?.tag_ids).toEqual([]); // a cat
    expect(records[21]?.tag_ids).toEqual(["tag.bird", "tag.morning"]);
    expect(records[6]).toMatchObject({ symbol_ids: ["sym.001"], gua_ids: ["ba.zhen"], derivation: "东南属木，两只为二，再合时辰，得此数。" });
    for (const record of records) expect(contentProblem(record.content)).toBeNull();
  });

  test("goes back one local calendar day per three records, at the three clock times", () => {
    const records = generateDemoRecords(300, { now });
    records.forEach((record, index) => {
      const at = new Date(record.occurred_at ?? "");
      const day = new Date(2026, 11, 6 - Math.floor(index / 3));
      expect([at.getFullYear(), at.getMonth(), at.getDate()]).toEqual([day.getFullYear(), day.getMonth(), day.getDate()]);
      expect(`${at.getHours()}:${at.getMinutes()}`).toBe(["6:40", "10:20", "14:10"][index % 3]);
    });
  });

  test("gives no tags, symbols or guas when no ids are given", () => {
    const records = generateDemoRecords(12, { now });
    expect(records.every((record) => record.tag_ids.length + record.symbol_ids.length + record.gua_ids.length === 0)).toBe(true);
    expect(records[6]?.derivation).not.toBeNull();
  });
});

describe("the demo address trigger's rule and text", () => {
  test.each([
    ["?seed=3000", true],
    ["?a=1&seed=3000", true],
    ["?seed=30", false],
    ["?seed=3000x", false],
    ["", false],
  ])("%s asks for the demonstration records: %s", (search, expected) => {
    expect(demoSeedRequested(search)).toBe(expected);
  });

  test("the banner names the count", () => {
    expect(demoBannerText(3000)).toBe("演示：已载入 3000 条模拟数据（仅当前浏览器；已有真实记录保留）");
  });
});
