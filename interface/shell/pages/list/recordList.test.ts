import { describe, expect, it } from "vitest";
import type { Record } from "../../../data/record";
import { compareRecords } from "../../../data/recordOrder";
import { groupSearchHits } from "../../../kb/search";
import type { SearchKindFilter } from "../../../kb/searchFilters";
import { parseDrawMention } from "../../../lottery/drawMention";
import { storedRecord } from "../../../../tests/fixtures/records";
import {
  changeListFilters,
  createListViewMemory,
  entriesOfKind,
  freshListState,
  listDescription,
  listHits,
  listView,
  loadMoreState,
  prepareRecordList,
  resultBadge,
  rowDrawLine,
  rowHitTag,
  searchScopeLabel,
  visibleAfterLoadMore,
  type ListState,
} from "./recordList";

let serial = 0;
/** A record with a unique id and a time that keeps the given order as the live order. */
function record(shu: number, source: string | null = null, content = "两只鸟"): Record {
  serial += 1;
  const id = `rec.${String(serial).padStart(5, "0")}`;
  return storedRecord({ id, shu, source, content, occurred_at: new Date(Date.UTC(2026, 2, 5, 12) - serial * 60_000).toISOString() });
}

const live = (records: Record[]) => prepareRecordList([...records].sort(compareRecords));

/** The page's count, the groups as "label:k" and the load-more figures, for one state. */
function shown(records: Record[], state: Partial<ListState>) {
  const list = live(records);
  const full = { ...freshListState, ...state };
  const kindEntries = entriesOfKind(list, full.typeFilter);
  const hits = listHits(kindEntries, full);
  const view = listView(list, kindEntries, hits, full.visibleCount);
  return {
    count: view.count,
    description: listDescription(kindEntries, full.typeFilter),
    body: view.body.type,
    groups: view.body.type === "groups" ? view.body.groups.map((group) => `${group.label}:${group.entries.length}`) : [],
    hits: view.body.type === "results" ? view.body.hits.map((hit) => `${hit.row.shu}@${hit.tier}`) : [],
    loadMore: view.loadMore,
  };
}

const notebook = [
  record(7, "香港特码 07"),
  record(7, "澳门平码 07"),
  record(3, "大乐透 03.11.19.25.31.05.09", "飞走的鸟"),
  record(100, null, "一只鸟飞过来"),
  record(5, "福彩 3.12.15.20.26.31.16", "门口05"),
];

describe("the list's filters", () => {
  it("counts all live records and those of each kind", () => {
    expect(live(notebook).counts).toEqual({ all: 5, aomen: 1, hk: 1, fc: 1, dlt: 1 });
    expect(live([]).counts).toEqual({ all: 0, aomen: 0, hk: 0, fc: 0, dlt: 0 });
  });

  it.each<[string, Partial<ListState>, object]>([
    [
      "the role filter on 特码 with an empty query leaves every record in the grouped list",
      { roleFilter: "special" },
      { count: 5, groups: ["术 03:1", "术 05:1", "术 07:2", "术 100:1"] },
    ],
    ["the kind filter narrows the grouped list", { typeFilter: "hk" }, { count: 1, groups: ["术 07:1"] }],
    ["a kind that matches nothing has an empty body, not the empty notebook", { typeFilter: "fc", query: "" }, { count: 1, body: "groups" }],
    ["a query of spaces counts as no query", { query: " \u3000 ", roleFilter: "flat" }, { count: 5, body: "groups" }],
    ["with a query the count is the hits'", { query: "鸟" }, { count: 4, body: "results", hits: ["7@2", "7@2", "3@2", "100@2"] }],
    ["the role filter narrows the hits", { query: "07", roleFilter: "special" }, { count: 1, hits: ["7@1"] }],
    ["a role keeps the drawn numbers of its part and drops records without one", { query: "鸟", roleFilter: "flat" }, { count: 2, hits: ["7@2", "3@2"] }],
  ])("%s", (_name, state, expected) => {
    expect(shown(notebook, state)).toMatchObject(expected);
  });

  it("a kind filter with no match says so in the description; only an empty notebook shows the empty state", () => {
    const withoutFc = notebook.filter((entry) => !entry.source?.startsWith("福彩"));
    expect(shown(withoutFc, { typeFilter: "fc" })).toMatchObject({
      description: "这个分类还没有记录",
      body: "groups",
      groups: [],
      count: 0,
      loadMore: undefined,
    });
    expect(shown([], {})).toMatchObject({ description: "还没有记录", body: "empty-notebook", count: 0 });
    expect(listDescription(undefined, "all")).toBe("载入中…");
    expect(listView(undefined, undefined, undefined, 50)).toEqual({ count: undefined, body: { type: "loading" }, loadMore: undefined });
  });

  it("describes how many numbers the kind's records cover and the day of the latest", () => {
    const latest = storedRecord({ id: "rec.new", shu: 9, occurred_at: null, created_at: "2026-04-09T12:00:00.000Z" });
    expect(shown([...notebook, latest], {}).description).toBe("覆盖 5 个数 · 最近 4月9日");
    expect(shown(notebook, { typeFilter: "dlt" }).description).toBe("覆盖 1 个数 · 最近 3月5日");
  });
});

describe("the grouped list and load-more", () => {
  const crowded = [...Array.from({ length: 120 }, () => record(12)), record(4), record(40)];

  it("counts the rows shown in a group: 50 of 120, then 100 after one load-more", () => {
    const first = shown(crowded, {});
    expect(first.groups).toEqual(["术 04:1", "术 12:49"]);
    expect(first.loadMore).toEqual({ shown: 50, total: 122 });
    const more = visibleAfterLoadMore(50, 122);
    expect(shown(crowded, { visibleCount: more }).groups).toEqual(["术 04:1", "术 12:99"]);
    const last = visibleAfterLoadMore(visibleAfterLoadMore(more, 122), 122);
    expect(last).toBe(122);
    expect(shown(crowded, { visibleCount: last })).toMatchObject({ groups: ["术 04:1", "术 12:120", "术 40:1"], loadMore: undefined });
  });

  it("keeps the live order inside a group and orders groups by number", () => {
    const list = live([record(8), record(2), record(8)]);
    const body = listView(list, list.entries, undefined, 50).body;
    const ids = body.type === "groups" ? body.groups.map((group) => group.entries.map((entry) => entry.record.id)) : [];
    expect(ids).toEqual([[list.entries[1]?.record.id], [list.entries[0]?.record.id, list.entries[2]?.record.id]]);
  });

  it("shows the load-more block only while rows are left", () => {
    expect([loadMoreState(0, 50), loadMoreState(50, 50), loadMoreState(51, 50), loadMoreState(51, 100)]).toEqual([
      undefined,
      undefined,
      { shown: 50, total: 51 },
      undefined,
    ]);
  });

  it("search tier headers count the hits beyond the visible rows", () => {
    const many = [...Array.from({ length: 70 }, () => record(21)), ...Array.from({ length: 10 }, () => record(1))];
    const list = live(many);
    const hits = listHits(list.entries, { query: "1", roleFilter: "all" }) ?? [];
    expect(shown(many, { query: "1" }).loadMore).toEqual({ shown: 50, total: 80 });
    expect(groupSearchHits(hits, 50).map((group) => [group.tier, group.count, group.hits.length])).toEqual([
      [1, 10, 10],
      [3, 70, 40],
    ]);
  });
});

describe("the list's state", () => {
  it.each<[string, Partial<ListState>, number]>([
    ["a new query shows 50 rows again", { query: "鸟" }, 50],
    ["a new kind filter", { typeFilter: "dlt" as SearchKindFilter }, 50],
    ["a new role filter", { roleFilter: "special" }, 50],
    ["the same values keep the rows shown", { query: "", typeFilter: "all" }, 150],
  ])("%s", (_name, change, visible) => {
    expect(changeListFilters({ ...freshListState, visibleCount: 150 }, change).visibleCount).toBe(visible);
  });

  it("the remembered view is taken by the next entry only", () => {
    const memory = createListViewMemory();
    const view = { query: "05", typeFilter: "hk" as const, roleFilter: "flat" as const, visibleCount: 100, scrollY: 640 };
    memory.remember(view);
    view.scrollY = 0;
    expect(memory.take()).toEqual({ ...view, scrollY: 640 });
    expect(memory.take()).toBeUndefined();
  });

  it("the search bar's scope names both filters", () => {
    expect([searchScopeLabel("all", "all"), searchScopeLabel("dlt", "special")]).toEqual(["全部 · 全部", "体术 · 特码"]);
  });
});

describe("a row's draw line", () => {
  it.each([
    ["a single number hit names its part", "香港特码 07", 7, { text: "特码", title: "", hit: true }],
    ["a flat single number", "体术平码 09", 9, { text: "平码", title: "", hit: true }],
    ["a sequence hit names its place", "大乐透 03.11.19.25.31.05.09", 5, { text: "第6位", title: "号码排序第 6 位", hit: true }],
    ["a miss", "香术特码 07", 8, { text: "未中", title: "未在中奖号码", hit: false }],
  ])("%s", (_name, source, shu, tag) => {
    const mention = parseDrawMention(source, shu);
    expect(mention && rowHitTag(mention)).toEqual(tag);
  });

  it("lists a sequence's numbers with --- before the back part and the own number marked; not a single number's", () => {
    const [sequence, single, none] = live([record(5, "大乐透 03.11.19.25.31.05.09"), record(7, "香港特码 07"), record(7)]).entries;
    const line = sequence && rowDrawLine(sequence);
    expect(line).toMatchObject({ kind: "dlt", kindLabel: "体术", label: "中奖号码 03.11.19.25.31.05.09" });
    expect(line?.numbers?.map((number) => `${number.backStarts ? "--- " : ""}${number.text}${number.own ? "*" : ""}`)).toEqual([
      "03",
      "11",
      "19",
      "25",
      "31",
      "--- 05*",
      "09",
    ]);
    expect(single && rowDrawLine(single)).toMatchObject({ kind: "hk", label: "中奖号码 香术特码 07", numbers: undefined });
    expect(none && rowDrawLine(none)).toBeUndefined();
  });
});

describe("a result row's badge", () => {
  it.each([
    ["tier 1 shows the number", 5, 1, "05", { label: "术 = ", marked: "05" }],
    ["tier 3 lists the number keywords found in the two-digit number", 21, 3, "2 1 9 鸟", { label: "数位含 ", marked: "2 1" }],
    ["tier 3 finds a keyword inside the padded form too", 100, 3, "00", { label: "数位含 ", marked: "00" }],
    ["tier 2 has none", 5, 2, "鸟", undefined],
  ] as const)("%s", (_name, shu, tier, query, badge) => {
    expect(resultBadge({ row: storedRecord({ shu }), tier }, query)).toEqual(badge);
  });
});
