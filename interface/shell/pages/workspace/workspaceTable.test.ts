import { describe, expect, it } from "vitest";
import type { ReadonlyRecord, Record } from "../../../data/record";
import { compareRecords } from "../../../data/recordOrder";
import { storedRecord } from "../../../../tests/fixtures/records";
import { entriesOfKind, prepareRecordList, queryHits, recordsForSearch, type ListEntry, type RecordList } from "../list/recordList";
import {
  afterDelete,
  changeTableFilters,
  compactDrawTag,
  composeSaved,
  drawerView,
  editRecord,
  exportMessage,
  firstRecordByNumber,
  firstTablePage,
  headerChecked,
  importDone,
  openImport,
  initialTableState,
  initialWorkspaceState,
  openDrawer,
  pagerText,
  settleTable,
  showsFirstTablePage,
  switchSection,
  tablePage,
  tableRows as rowsOf,
  toggleHeader,
  toggleRow,
  turnPage,
  workspaceDescription,
  type TableState,
} from "./workspaceTable";

let serial = 0;
/** A record with a unique id and a time that keeps the order of creation as the live order. */
function record(shu: number, source: string | null = null, content = "两只鸟", extra: Partial<Record> = {}): Record {
  serial += 1;
  const id = `rec.${String(serial).padStart(5, "0")}`;
  return storedRecord({ id, shu, source, content, occurred_at: new Date(Date.UTC(2026, 2, 5, 12) - serial * 60_000).toISOString(), ...extra });
}

const live = (records: readonly ReadonlyRecord[]) => prepareRecordList([...records].sort(compareRecords));
const many = (count: number) => Array.from({ length: count }, (_, index) => record((index % 49) + 1));
const ids = (rows: readonly ListEntry[]) => rows.map((entry) => entry.record.id);
const table = (state: Partial<TableState> = {}): TableState => ({ ...initialTableState, ...state });
/** The rows as the page derives them, step by step. */
function tableRows(list: RecordList, state: Pick<TableState, "query" | "kindFilter" | "roleFilter">) {
  const kindEntries = entriesOfKind(list, state.kindFilter);
  return rowsOf(list, kindEntries, queryHits(recordsForSearch(kindEntries, state.roleFilter), state.query));
}
const liveIds = (list: RecordList) => new Set(list.entries.map((entry) => entry.record.id));

describe("pages of 50 rows", () => {
  const list = live(many(120));
  const rows = tableRows(list, initialTableState);

  it.each([
    [0, 0, 50, "第 1 / 3 页"],
    [1, 1, 50, "第 2 / 3 页"],
    [2, 2, 20, "第 3 / 3 页"],
    [7, 2, 20, "第 3 / 3 页"],
    [-1, 0, 50, "第 1 / 3 页"],
  ])("page %i of 120 rows shows page %i with %i rows", (page, index, length, text) => {
    const shown = tablePage(rows, page);
    expect([shown.index, shown.rows.length, pagerText(shown)]).toEqual([index, length, text]);
  });

  it("page slices keep the list order and cover every row once", () => {
    const pages = [0, 1, 2].flatMap((page) => ids(tablePage(rows, page).rows));
    expect(pages).toEqual(ids(list.entries));
  });

  it("no rows still make one page", () => {
    expect(pagerText(tablePage([], 0))).toBe("第 1 / 1 页");
  });

  it("deleting down to 40 rows while on page 3 shows page 1 of 1, and the page settles there", () => {
    const remaining = live(list.entries.slice(0, 40).map((entry) => entry.record));
    const state = table({ page: 2 });
    const shown = tablePage(tableRows(remaining, state), state.page);
    expect([pagerText(shown), shown.rows.length]).toEqual(["第 1 / 1 页", 40]);
    const settled = settleTable(state, tableRows(remaining, state), liveIds(remaining));
    expect(settled.page).toBe(0);
    // Rows that come back later do not jump the table back to the old page.
    expect(tablePage(rows, settled.page).index).toBe(0);
  });

  it.each([
    [0, -1, 0],
    [0, 1, 1],
    [2, 1, 2],
    [9, -1, 1],
  ])("from the stored page %i, a step of %i shows page %i (counted from the page shown)", (page, step, expected) => {
    const state = table({ page });
    expect(turnPage(state, tablePage(rows, page), step as -1 | 1).page).toBe(expected);
  });
});

describe("the first page, read before every record is", () => {
  /** What the table shows once every record is read: the page, the count and the description. */
  const whole = (records: readonly ReadonlyRecord[]) => {
    const rows = tableRows(live(records), initialTableState);
    return { page: tablePage(rows, 0), total: rows.length, description: workspaceDescription(rows, "all") };
  };

  it.each([
    ["120 records in stored order", many(120)],
    ["the same records stored in another order", many(120).reverse()],
    ["records of one time, ordered by id alone", many(70).map((entry) => ({ ...entry, occurred_at: "2026-03-01T12:00:00.000Z" }))],
    ["a first row without a time", [record(9, "香港特码 09", "无时", { occurred_at: null, created_at: "2027-01-01T00:00:00.000Z" }), ...many(60)]],
    ["numbers that only rows past the first page hold", [...many(60), record(77), record(88)]],
    ["fewer records than a page", many(3)],
    ["no records", []],
  ])("shows what the whole reading shows: %s", (_, records) => {
    expect(firstTablePage(records)).toEqual(whole(records));
  });

  it.each<[Partial<TableState>, boolean]>([
    [{}, true],
    [{ roleFilter: "special" }, true],
    [{ query: " \u3000" }, true],
    [{ selection: new Set(["rec.a"]) }, true],
    [{ kindFilter: "hk" }, false],
    [{ query: "05" }, false],
    [{ page: 1 }, false],
  ])("stands for the table in the state %o: %s", (state, expected) => {
    expect(showsFirstTablePage(table(state))).toBe(expected);
  });
});

describe("selection per page", () => {
  const list = live(many(120));
  const rows = tableRows(list, initialTableState);
  const first = tablePage(rows, 0).rows;
  const second = tablePage(rows, 1).rows;

  it("the header checkbox on a partly selected page selects the rest; pressed again it unselects the page and keeps the other pages", () => {
    const onSecond = second[3]?.record.id ?? "";
    let selection = new Set([first[0]?.record.id ?? "", first[1]?.record.id ?? "", onSecond]) as ReadonlySet<string>;
    expect(headerChecked(first, selection)).toBe(false);

    selection = toggleHeader(selection, first);
    expect(headerChecked(first, selection)).toBe(true);
    expect(selection.size).toBe(51);

    selection = toggleHeader(selection, first);
    expect(headerChecked(first, selection)).toBe(false);
    expect([...selection]).toEqual([onSecond]);
  });

  it("an empty page never has its header checked", () => {
    expect(headerChecked([], new Set(["rec.x"]))).toBe(false);
    expect(toggleHeader(new Set(["rec.x"]), [])).toEqual(new Set(["rec.x"]));
  });

  it("a row's checkbox adds and removes its record", () => {
    const id = first[4]?.record.id ?? "";
    const once = toggleRow(new Set(), id);
    expect([...once]).toEqual([id]);
    expect([...toggleRow(once, id)]).toEqual([]);
  });

  it("a reload keeps only the selected records that are still live", () => {
    const kept = first[0]?.record.id ?? "";
    const gone = first[1]?.record.id ?? "";
    const state = table({ selection: new Set([kept, gone]) });
    const remaining = live(list.entries.filter((entry) => entry.record.id !== gone).map((entry) => entry.record));
    expect([...settleTable(state, tableRows(remaining, state), liveIds(remaining)).selection]).toEqual([kept]);
    expect(settleTable(state, rows, liveIds(list))).toBe(state);
  });
});

describe("filters and query", () => {
  const special = record(5, "香港特码 05", "门前飞来一只鸟");
  const flat = record(10, "澳门平码 10", "十只鸽子");
  const sequence = record(5, "大乐透 03.11.19.25.31.05.08", "飞来又走了一只鸟");
  const plain = record(50, null, "五十只麻雀");
  const list = live([special, flat, sequence, plain]);
  const rowIds = (state: Partial<TableState>) => ids(tableRows(list, table(state)));

  it.each<[string, Partial<TableState>, Record[]]>([
    ["every record without filters", {}, [special, flat, sequence, plain]],
    ["the kind filter alone", { kindFilter: "hk" }, [special]],
    ["the role filter without a query narrows nothing", { roleFilter: "special" }, [special, flat, sequence, plain]],
    ["a query of spaces counts as none", { roleFilter: "special", query: " \u3000 " }, [special, flat, sequence, plain]],
    ["a query with the role filter narrows to that role", { roleFilter: "special", query: "鸟" }, [special, sequence]],
    ["a query with 平码 drops numbers outside the draw", { roleFilter: "flat", query: "只" }, [flat]],
    ["a query keeps the search's order: tier 1 before tier 3", { query: "5" }, [special, sequence, plain]],
    ["kind and query together", { kindFilter: "dlt", query: "鸟" }, [sequence]],
  ])("%s", (_, state, expected) => {
    expect(rowIds(state)).toEqual(expected.map((entry) => entry.id));
  });

  it("changing the query or a filter returns to page 0; an unchanged value keeps the state", () => {
    const onThird = table({ page: 2 });
    expect(changeTableFilters(onThird, { query: "05" }).page).toBe(0);
    expect(changeTableFilters(onThird, { kindFilter: "fc" }).page).toBe(0);
    expect(changeTableFilters(onThird, { roleFilter: "flat" }).page).toBe(0);
    expect(changeTableFilters(onThird, { query: "" })).toBe(onThird);
  });

  it.each<[string, readonly ListEntry[] | undefined, TableState["kindFilter"], string]>([
    ["loading", undefined, "all", "载入中…"],
    ["no records at all", [], "all", "还没有记录"],
    ["none of a kind", [], "fc", "这个分类还没有记录"],
    ["distinct numbers of the rows and the first row's day", tableRows(list, table({ query: "鸟" })), "all", "覆盖 1 个数 · 最近 3月5日"],
    [
      "a first row without a time leaves the day empty",
      live([record(9, null, "无时", { occurred_at: null, created_at: "2027-01-01T00:00:00.000Z" })]).entries,
      "all",
      "覆盖 1 个数 · 最近 ",
    ],
  ])("description: %s", (_, rows, kind, expected) => {
    expect(workspaceDescription(rows, kind)).toBe(expected);
  });
});

describe("draw tags", () => {
  const entry = (source: string | null, shu: number) => live([record(shu, source)]).entries[0] as ListEntry;

  it.each([
    ["香港特码 07", 7, { kindLabel: "香术", text: "特码", style: "special", hit: true }],
    ["澳门平码 12", 12, { kindLabel: "澳术", text: "平码", style: "flat", hit: true }],
    ["香港特码 07", 8, { kindLabel: "香术", text: "未中", style: "special", hit: false }],
    ["大乐透 03.11.19.25.31.05.09", 5, { kindLabel: "体术", text: "排序第 6 位", style: "plain", hit: true }],
    ["大乐透 03.11.19.25.31.05.09", 4, { kindLabel: "体术", text: "未中", style: "plain", hit: false }],
  ])("compact: %s with number %i", (source, shu, expected) => {
    expect(compactDrawTag(entry(source, shu))).toMatchObject(expected);
  });

  it("compact: a record without a mention has none", () => {
    expect(compactDrawTag(entry("今天晴", 7))).toBeUndefined();
  });
});

describe("the drawer", () => {
  const own = record(5, "大乐透 03.11.19.25.31.05.09", "看见一只鸟", { derivation: "三加二", tag_ids: ["tag.1", "tag.gone"], gua_ids: ["hx.0003"] });
  const elsewhere = record(3, "别的来源", "三只");
  const older = record(3, "大乐透 03.11.19.25.31.05.09", "更早的三");
  const list = live([own, elsewhere, older]);
  const view = drawerView(list.entryOf.get(own) as ListEntry, firstRecordByNumber(list), new Map([["tag.1", "白鹭"]]));

  it("links each drawn number to the first live record of that number, whatever its source; the own number is marked", () => {
    expect(view.draw?.numbers.map((number) => [number.text, number.own, number.linkId, number.backStarts])).toEqual([
      ["03", false, elsewhere.id, false],
      ["11", false, null, false],
      ["19", false, null, false],
      ["25", false, null, false],
      ["31", false, null, false],
      ["05", true, null, true],
      ["09", false, null, false],
    ]);
    expect(view.draw).toMatchObject({ kindLabel: "体术", result: "排序第 6 位", muted: false });
  });

  it("shows the number, the time, the chips, the derivation and the stamp", () => {
    expect(view).toMatchObject({ id: own.id, number: "05", content: "看见一只鸟", derivation: "三加二" });
    expect(view.timeLine).toBe("术（数） · 2026-03-05 · 记到日");
    expect(view.chips.map((chip) => chip.text)).toEqual(["白鹭", "tag.gone", "卦·水雷屯"]);
    expect(view.stamp).toMatch(/^录入于 \d{4}-\d\d-\d\d \d\d:\d\d$/);
  });

  it("a miss is muted, and a record without a mention has no draw", () => {
    const miss = live([record(8, "香港特码 07")]);
    expect(drawerView(miss.entries[0] as ListEntry, firstRecordByNumber(miss), new Map()).draw).toMatchObject({ result: "未中", muted: true });
    const none = live([record(8, null, "x", { occurred_at: null })]);
    expect(drawerView(none.entries[0] as ListEntry, new Map(), new Map())).toMatchObject({ draw: undefined, timeLine: "术（数） · 未记录时间" });
  });
});

describe("sections, drawer and overlays", () => {
  it.each([
    [
      "a section change closes both overlays",
      switchSection({ ...initialWorkspaceState, compose: { kind: "new", preset: {} }, importOpen: true }, "docs"),
      { section: "docs", compose: { kind: "none" }, importOpen: false },
    ],
    [
      "the drawer on another record closes the fold",
      openDrawer({ ...initialWorkspaceState, drawer: "rec.a", fold: true }, "rec.b"),
      { drawer: "rec.b", fold: false },
    ],
    [
      "the drawer on the same record keeps the fold",
      openDrawer({ ...initialWorkspaceState, drawer: "rec.a", fold: true }, "rec.a"),
      { drawer: "rec.a", fold: true },
    ],
    [
      "editing closes the drawer and opens compose",
      editRecord({ ...initialWorkspaceState, drawer: "rec.a" }, "rec.a"),
      { drawer: null, compose: { kind: "edit", id: "rec.a" } },
    ],
    [
      "a save closes compose and opens the drawer on the saved record",
      composeSaved({ ...initialWorkspaceState, compose: { kind: "new", preset: {} } }, "rec.n"),
      { drawer: "rec.n", compose: { kind: "none" } },
    ],
    ["deleting the drawer's record closes it", afterDelete({ ...initialWorkspaceState, drawer: "rec.a" }, ["rec.a"]), { drawer: null }],
    ["deleting another record keeps it", afterDelete({ ...initialWorkspaceState, drawer: "rec.a" }, ["rec.b"]), { drawer: "rec.a" }],
    [
      "opening the import closes the drawer, so the wizard is not under it",
      openImport({ ...initialWorkspaceState, drawer: "rec.a", fold: true }),
      { drawer: null, fold: false, importOpen: true },
    ],
    [
      "a finished import shows the data section",
      importDone({ ...initialWorkspaceState, section: "settings", importOpen: true }),
      { section: "data", importOpen: false },
    ],
  ])("%s", (_, state, expected) => {
    expect(state).toMatchObject(expected);
  });

  it.each<[Parameters<typeof exportMessage>[0], string]>([
    [undefined, "已取消导出"],
    [{ file: "lanxi-20261206-0930.json" }, "已导出 lanxi-20261206-0930.json"],
    [new Error("磁盘已满"), "导出失败：磁盘已满"],
  ])("export message for %o", (outcome, text) => {
    expect(exportMessage(outcome)).toBe(text);
  });
});
