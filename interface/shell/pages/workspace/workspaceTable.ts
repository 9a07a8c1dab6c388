import type { ReadonlyRecord, Record } from "../../../data/record";
import { firstInListOrder } from "../../../data/recordOrder";
import { formatEnteredAt, formatMonthDay, formatWhen } from "../../../data/time";
import type { SearchKindFilter, SearchRoleFilter } from "../../../kb/searchFilters";
import type { DrawMention } from "../../../lottery/drawMention";
import type { LotteryKindKey } from "../../../lottery/kinds";
import { twoDigits } from "../../../lottery/twoDigits";
import type { SearchHit } from "../../../kb/search";
import { isQueryActive, listEntry, type ListEntry, type RecordList } from "../list/recordList";
import { drawNumbers, recordChips, type DrawNumber, type RecordChip } from "../record/recordView";
import type { ComposePreset, Route } from "../../navigation/routes";

// What the desktop workspace derives from the live records and its state, apart from its components.

/** Rows on one page of the record table. */
export const TABLE_PAGE_SIZE = 50;

/** The least window width at which a browser shows the workspace; below it the phone frame serves better. */
export const WORKSPACE_MIN_WIDTH = 900;

/**
 * The phone frame's page that shows what a workspace section shows.
 *
 * @example
 *   phoneRouteOf("data"); // { name: "list" }
 */
export function phoneRouteOf(section: WorkspaceSection): Route {
  return section === "data" ? { name: "list" } : { name: section };
}

/** One of the workspace's sections, chosen in the side navigation. */
export type WorkspaceSection = "data" | "numbers" | "predictions" | "docs" | "settings";

/**
 * The entries of the side navigation "PC 导航", in order.
 *
 * @example
 *   workspaceSections.map((section) => section.label); // ["观象", "术普", "推算", "经藏", "设置"]
 */
export const workspaceSections: readonly { key: WorkspaceSection; label: string }[] = [
  { key: "data", label: "观象" },
  { key: "numbers", label: "术普" },
  { key: "predictions", label: "推算" },
  { key: "docs", label: "经藏" },
  { key: "settings", label: "设置" },
];

/** The record table's filters, query, page and selection. */
export interface TableState {
  query: string;
  kindFilter: SearchKindFilter;
  /** A scope of the search only: without a query it narrows nothing. */
  roleFilter: SearchRoleFilter;
  /** 0-based; the page shown is this one limited to the last page. */
  page: number;
  /** Ids of the selected records, on any page. */
  selection: ReadonlySet<string>;
}

export const initialTableState: TableState = { query: "", kindFilter: "all", roleFilter: "all", page: 0, selection: new Set() };

/**
 * The rows of the table: the kind-filtered entries in list order, or, with a
 * query, its search hits (`queryHits` over `recordsForSearch`, which applies the
 * role filter) in the search's order. The page keeps each step until its own
 * inputs change, so a keystroke runs only the search.
 *
 * @example
 *   tableRows(list, entriesOfKind(list, "all"), undefined).length; // every record, whatever the role filter
 *   tableRows(list, kindEntries, queryHits(recordsForSearch(kindEntries, "special"), "05")); // only hits whose number is a 特码
 */
export function tableRows(list: RecordList, kindEntries: readonly ListEntry[], hits: readonly SearchHit[] | undefined): readonly ListEntry[] {
  if (!hits) return kindEntries;
  // A plain loop: this runs on every keystroke over up to every record.
  const rows: ListEntry[] = [];
  for (const hit of hits) {
    const entry = list.entryOf.get(hit.row);
    if (entry) rows.push(entry);
  }
  return rows;
}

/** The page of the table that is shown. */
export interface TablePage {
  /** 0-based, limited to the last page. */
  index: number;
  /** At least 1. */
  count: number;
  rows: readonly ListEntry[];
}

/**
 * The shown page of the rows: the requested page limited to the last one.
 *
 * @example
 *   tablePage(rows120, 2).rows.length;                   // 20
 *   tablePage(rows40, 2);                                // { index: 0, count: 1, rows: <40 rows> }
 */
export function tablePage(rows: readonly ListEntry[], page: number): TablePage {
  const count = pageCount(rows.length);
  const index = Math.min(Math.max(0, page), count - 1);
  return { index, count, rows: rows.slice(index * TABLE_PAGE_SIZE, (index + 1) * TABLE_PAGE_SIZE) };
}

/** How many pages `rows` rows fill: at least 1. */
function pageCount(rows: number): number {
  return Math.max(1, Math.ceil(rows / TABLE_PAGE_SIZE));
}

/**
 * What the table shows with no filter and no query, on its first page, read from
 * the live records without ordering or reading the draws of them all: start-up
 * has it for the first frame, and the workspace's own reading of every record
 * follows that frame. Its rows, count and description are those the whole
 * reading gives; the kind counts come with that reading.
 */
export interface FirstTablePage {
  page: TablePage;
  /** The number of live records. */
  total: number;
  description: string;
}

/**
 * The first table page of the live records (in any order).
 *
 * @example
 *   firstTablePage(liveRecords).page.rows; // the first 50 rows of tablePage(<every row>, 0)
 */
export function firstTablePage(live: readonly ReadonlyRecord[]): FirstTablePage {
  const rows = firstInListOrder(live, TABLE_PAGE_SIZE).map(listEntry);
  return {
    page: { index: 0, count: pageCount(live.length), rows },
    total: live.length,
    description: describeRows(live.length, distinctNumbers(live), rows[0]?.record, "all"),
  };
}

/**
 * Whether the table's state shows what `firstTablePage` read: no kind filter, no
 * query (the role filter scopes a query only) and the first page.
 *
 * @example
 *   showsFirstTablePage({ ...initialTableState, roleFilter: "special" }); // true
 *   showsFirstTablePage({ ...initialTableState, page: 1 });              // false
 */
export function showsFirstTablePage(state: TableState): boolean {
  return state.kindFilter === "all" && !isQueryActive(state.query) && state.page === 0;
}

/**
 * The pager's line, 1-based.
 *
 * @example
 *   pagerText({ index: 0, count: 3, rows }); // "第 1 / 3 页"
 */
export function pagerText(page: TablePage): string {
  return `第 ${page.index + 1} / ${page.count} 页`;
}

/**
 * The state after "上一页" (-1) or "下一页" (+1), counted from the page shown.
 *
 * @example
 *   turnPage(state, tablePage(rows, state.page), 1).page; // one past the shown page, at most the last
 */
export function turnPage(state: TableState, shown: TablePage, step: -1 | 1): TableState {
  const page = Math.min(Math.max(0, shown.index + step), shown.count - 1);
  return page === state.page ? state : { ...state, page };
}

/**
 * The state after a change of the query, the kind filter or the role filter:
 * any real change goes back to the first page.
 *
 * @example
 *   changeTableFilters({ ...state, page: 2 }, { query: "05" }).page; // 0
 */
export function changeTableFilters(state: TableState, change: Partial<Pick<TableState, "query" | "kindFilter" | "roleFilter">>): TableState {
  const next = { ...state, ...change };
  const changed = next.query !== state.query || next.kindFilter !== state.kindFilter || next.roleFilter !== state.roleFilter;
  return changed ? { ...next, page: 0 } : state;
}

/**
 * The state once a load shows fewer rows: the page settles on the one shown,
 * and the selection keeps only records that are still live (`live` holds the
 * loaded ids), so that "已选 {n} 条" never counts a record that is gone.
 *
 * @example
 *   settleTable({ ...state, page: 2 }, rows40, liveIds).page; // 0
 */
export function settleTable(state: TableState, rows: readonly ListEntry[], live: { has(id: string): boolean }): TableState {
  const page = tablePage(rows, state.page).index;
  const gone = [...state.selection].some((id) => !live.has(id));
  if (page === state.page && !gone) return state;
  return { ...state, page, selection: gone ? new Set([...state.selection].filter((id) => live.has(id))) : state.selection };
}

/**
 * Whether the header checkbox "选中本页" is checked: the page has rows and all are selected.
 *
 * @example
 *   headerChecked([], new Set()); // false
 */
export function headerChecked(pageRows: readonly ListEntry[], selection: ReadonlySet<string>): boolean {
  return pageRows.length > 0 && pageRows.every((entry) => selection.has(entry.record.id));
}

/**
 * The selection after the header checkbox: the page's rows leave it when all
 * were selected, else they all join it; other pages' selections stay.
 *
 * @example
 *   toggleHeader(new Set(["rec.a"]), pageOf(["rec.a", "rec.b"])); // {rec.a, rec.b}
 *   toggleHeader(new Set(["rec.a", "rec.b", "rec.z"]), pageOf(["rec.a", "rec.b"])); // {rec.z}
 */
export function toggleHeader(selection: ReadonlySet<string>, pageRows: readonly ListEntry[]): ReadonlySet<string> {
  const next = new Set(selection);
  const all = headerChecked(pageRows, selection);
  for (const entry of pageRows) {
    if (all) next.delete(entry.record.id);
    else next.add(entry.record.id);
  }
  return next;
}

/**
 * The selection after a row's checkbox "选择 {shu}".
 *
 * @example
 *   toggleRow(new Set(["rec.a"]), "rec.a"); // {}
 */
export function toggleRow(selection: ReadonlySet<string>, id: string): ReadonlySet<string> {
  const next = new Set(selection);
  if (next.has(id)) next.delete(id);
  else next.add(id);
  return next;
}

/**
 * The header's description line: loading, nothing at all or nothing of the kind,
 * else how many numbers the rows cover and the day of the first row's occurrence
 * (empty when it has none).
 *
 * @example
 *   workspaceDescription(undefined, "all"); // "载入中…"
 *   workspaceDescription([], "hk");         // "这个分类还没有记录"
 *   workspaceDescription(rows, "all");      // "覆盖 12 个数 · 最近 3月5日"
 */
export function workspaceDescription(rows: readonly ListEntry[] | undefined, kindFilter: SearchKindFilter): string {
  if (!rows) return "载入中…";
  return describeRows(rows.length, distinctNumbers(rows.map((entry) => entry.record)), rows[0]?.record, kindFilter);
}

function describeRows(count: number, distinct: number, first: ReadonlyRecord | undefined, kindFilter: SearchKindFilter): string {
  if (count === 0 || !first) return kindFilter === "all" ? "还没有记录" : "这个分类还没有记录";
  return `覆盖 ${distinct} 个数 · 最近 ${first.occurred_at ? formatMonthDay(first.occurred_at) : ""}`;
}

function distinctNumbers(records: readonly ReadonlyRecord[]): number {
  const numbers = new Set<number>();
  for (const record of records) numbers.add(record.shu);
  return numbers.size;
}

/** How the compact tag is styled: as 特, as 平, or plain for a sequence. */
export type DrawTagStyle = "special" | "flat" | "plain";

/** The draw tags of the table's row. */
export interface CompactDrawTag {
  kind: LotteryKindKey;
  kindLabel: string;
  text: string;
  style: DrawTagStyle;
  hit: boolean;
}

/**
 * How the record's number sits in its draw: "未中", its part for a single
 * number, or its place in a sequence.
 *
 * @example
 *   drawResultText(parseDrawMention("大乐透 03.11.19.25.31.05.09", 5)); // "排序第 6 位"
 */
export function drawResultText(mention: DrawMention): string {
  if (mention.hitIndex === null) return "未中";
  if (mention.role) return mention.role === "special" ? "特码" : "平码";
  return `排序第 ${mention.hitIndex + 1} 位`;
}

/**
 * The table cell's draw tags, none for a record without a mention ("—").
 *
 * @example
 *   compactDrawTag(entryOf("香港特码 07", 7)); // { kind: "hk", kindLabel: "香术", text: "特码", style: "special", hit: true }
 */
export function compactDrawTag(entry: ListEntry): CompactDrawTag | undefined {
  const { mention, kind } = entry;
  if (!mention || !kind) return undefined;
  return { kind, kindLabel: mention.type, text: drawResultText(mention), style: mention.role ?? "plain", hit: mention.hitIndex !== null };
}

/**
 * The record the drawer's number links open: per number, the first live record
 * in list order with that number, whatever its source.
 *
 * @example
 *   firstRecordByNumber(list).get(7); // "rec.newest-seven"
 */
export function firstRecordByNumber(list: RecordList): ReadonlyMap<number, string> {
  const first = new Map<number, string>();
  for (const { record } of list.entries) if (!first.has(record.shu)) first.set(record.shu, record.id);
  return first;
}

/** The full draw tags of the drawer. */
export interface FullDrawTags {
  kind: LotteryKindKey;
  kindLabel: string;
  /** Every number but the own one is a link; its `linkId` is where it leads, null when nowhere. */
  numbers: DrawNumber[];
  result: string;
  /** "未中" is shown muted. */
  muted: boolean;
}

/** What the drawer "记录详情" shows of one record. */
export interface DrawerView {
  id: string;
  number: string;
  /** "术（数） · {occurrence}" */
  timeLine: string;
  draw: FullDrawTags | undefined;
  content: string;
  chips: RecordChip[];
  derivation: string | null;
  /** "录入于 {YYYY}-{MM}-{DD} {HH}:{mm}" */
  stamp: string;
}

/**
 * The drawer's view of a record; `firstByNumber` from `firstRecordByNumber`.
 * The record's own number never links, so a link never leads back to it.
 *
 * @example
 *   drawerView(entry, firstRecordByNumber(list), tagNames).draw?.numbers[2]; // { text: "03", linkId: "rec.c", … }
 */
export function drawerView(entry: ListEntry, firstByNumber: ReadonlyMap<number, string>, tagNames: ReadonlyMap<string, string>): DrawerView {
  const { record, mention, kind } = entry;
  return {
    id: record.id,
    number: twoDigits(record.shu),
    timeLine: `术（数） · ${formatWhen(record)}`,
    draw:
      mention && kind
        ? {
            kind,
            kindLabel: mention.type,
            numbers: drawNumbers(mention, record.shu, firstByNumber),
            result: drawResultText(mention),
            muted: mention.hitIndex === null,
          }
        : undefined,
    content: record.content,
    chips: recordChips(record, tagNames),
    derivation: record.derivation,
    stamp: formatEnteredAt(record.created_at),
  };
}

/** The compose overlay: none, a record to edit, or a new record with an optional preset. */
export type ComposeOverlay = { kind: "none" } | { kind: "edit"; id: string } | { kind: "new"; preset: ComposePreset };

/** The workspace around the table: the section, the drawer and the overlays. */
export interface WorkspaceState {
  section: WorkspaceSection;
  /** The record shown in the drawer, if any. */
  drawer: string | null;
  /** Whether the drawer shows the derivation. */
  fold: boolean;
  compose: ComposeOverlay;
  importOpen: boolean;
}

export const initialWorkspaceState: WorkspaceState = { section: "data", drawer: null, fold: false, compose: { kind: "none" }, importOpen: false };

/**
 * The state once the leave guard allowed a section change: both overlays close.
 *
 * @example
 *   switchSection({ ...state, compose: { kind: "new", preset: {} } }, "docs"); // section docs, compose none
 */
export function switchSection(state: WorkspaceState, section: WorkspaceSection): WorkspaceState {
  return { ...state, section, compose: { kind: "none" }, importOpen: false };
}

/**
 * The drawer on a record; the fold closes whenever the record changes.
 *
 * @example
 *   openDrawer({ ...state, drawer: "rec.a", fold: true }, "rec.b"); // drawer rec.b, fold closed
 */
export function openDrawer(state: WorkspaceState, id: string): WorkspaceState {
  return state.drawer === id ? state : { ...state, drawer: id, fold: false };
}

/**
 * "编辑" in the table or the drawer: the drawer closes and the compose overlay opens on the record.
 *
 * @example
 *   editRecord({ ...state, drawer: "rec.a" }, "rec.a"); // drawer null, compose { kind: "edit", id: "rec.a" }
 */
export function editRecord(state: WorkspaceState, id: string): WorkspaceState {
  return { ...state, drawer: null, fold: false, compose: { kind: "edit", id } };
}

/**
 * After a save in the compose overlay: it closes and the drawer opens on the saved record.
 *
 * @example
 *   composeSaved(state, "rec.new"); // compose none, drawer rec.new
 */
export function composeSaved(state: WorkspaceState, id: string): WorkspaceState {
  return openDrawer({ ...state, compose: { kind: "none" } }, id);
}

/**
 * After a delete: the drawer closes when it showed a deleted record.
 *
 * @example
 *   afterDelete({ ...state, drawer: "rec.a" }, ["rec.a"]).drawer; // null
 */
export function afterDelete(state: WorkspaceState, deleted: readonly string[]): WorkspaceState {
  return state.drawer !== null && deleted.includes(state.drawer) ? { ...state, drawer: null, fold: false } : state;
}

/**
 * The import overlay opens; a drawer open over the table closes, as the wizard is
 * to be the one layer shown and the first that Escape or back closes.
 *
 * @example
 *   openImport({ ...state, drawer: "rec.a" }); // drawer null, importOpen true
 */
export function openImport(state: WorkspaceState): WorkspaceState {
  return { ...state, drawer: null, fold: false, importOpen: true };
}

/**
 * After the import wizard finished: it closes and the data section shows.
 *
 * @example
 *   importDone({ ...state, section: "settings", importOpen: true }); // section data, importOpen false
 */
export function importDone(state: WorkspaceState): WorkspaceState {
  return { ...state, section: "data", importOpen: false };
}

/**
 * The question before one record is deleted, or before the selected ones are.
 *
 * @example
 *   deleteQuestion(3); // "删除选中的 3 条？只产生墓碑，旧备份不会把它们复活。"
 */
export function deleteQuestion(selected?: number): string {
  return selected === undefined ? "删除这条记录？只产生墓碑，旧备份不会把它复活。" : `删除选中的 ${selected} 条？只产生墓碑，旧备份不会把它们复活。`;
}

/**
 * The status line after records were deleted.
 *
 * @example
 *   deletedMessage(3); // "已删除 3 条（墓碑）"
 */
export function deletedMessage(count: number): string {
  return `已删除 ${count} 条（墓碑）`;
}

/**
 * The status line after the export: cancelled, the written file, or the failure.
 *
 * @example
 *   exportMessage({ file: "lanxi-20261206-0930.json" }); // "已导出 lanxi-20261206-0930.json"
 *   exportMessage(undefined);                           // "已取消导出"
 *   exportMessage(new Error("磁盘已满"));                // "导出失败：磁盘已满"
 */
export function exportMessage(outcome: { file: string } | undefined | Error): string {
  if (outcome === undefined) return "已取消导出";
  if (outcome instanceof Error) return `导出失败：${outcome.message}`;
  return `已导出 ${outcome.file}`;
}

/**
 * The text of the row's checkbox.
 *
 * @example
 *   rowCheckboxLabel({ ...record, shu: 7 }); // "选择 7"
 */
export function rowCheckboxLabel(record: Pick<Record, "shu">): string {
  return `选择 ${record.shu}`;
}
