import type { ReadonlyRecord } from "../../../data/record";
import { formatMonthDay } from "../../../data/time";
import { numberKeywordsIn } from "../../../kb/highlight";
import { searchRecords, type SearchHit } from "../../../kb/search";
import { searchKeywords } from "../../../kb/searchKeywords";
import { mentionMatchesSearchFilters, searchKindFilters, searchRoleFilters, type SearchKindFilter, type SearchRoleFilter } from "../../../kb/searchFilters";
import { parseDrawMention, type DrawMention } from "../../../lottery/drawMention";
import { kindKeyOfLabel, type LotteryKindKey } from "../../../lottery/kinds";
import { twoDigits } from "../../../lottery/twoDigits";
import { drawNumbers, type DrawNumber } from "../record/recordView";

// What the record list page 观象 derives from the live records and its filters, apart from the page.

/** The rows shown at first, and the rows each load-more adds. */
export const LIST_STEP = 50;

/** One live record with the draw its source mentions, read once per load. */
export interface ListEntry {
  record: ReadonlyRecord;
  mention: DrawMention | undefined;
  /** The kind the mention resolves to. */
  kind: LotteryKindKey | undefined;
}

/** The number of live records per kind filter: all of them, and those whose mention resolves to each kind. */
export type KindCounts = { readonly [K in SearchKindFilter]: number };

/** The loaded records, prepared once per load for every filter and keystroke that follows. */
export interface RecordList {
  /** In the live order. */
  entries: readonly ListEntry[];
  counts: KindCounts;
  /** The entry of each record, for the hits that the search answers with records. */
  entryOf: ReadonlyMap<ReadonlyRecord, ListEntry>;
}

/**
 * Reads every record's draw mention once and counts the records per kind.
 *
 * @example
 *   const list = prepareRecordList(await listLiveRecords());
 *   list.counts; // { all: 12, aomen: 5, hk: 4, fc: 3, dlt: 0 }
 */
export function prepareRecordList(records: readonly ReadonlyRecord[]): RecordList {
  const counts = { all: records.length, aomen: 0, hk: 0, fc: 0, dlt: 0 };
  const entryOf = new Map<ReadonlyRecord, ListEntry>();
  const entries = records.map((record): ListEntry => {
    const entry = listEntry(record);
    if (entry.kind) counts[entry.kind] += 1;
    entryOf.set(record, entry);
    return entry;
  });
  return { entries, counts, entryOf };
}

/**
 * One record with the draw its source mentions.
 *
 * @example
 *   listEntry({ ...record, source: "香港特码 07", shu: 7 }).kind; // "hk"
 */
export function listEntry(record: ReadonlyRecord): ListEntry {
  const mention = parseDrawMention(record.source, record.shu);
  return { record, mention, kind: mention && kindKeyOfLabel(mention.type) };
}

/**
 * The entries a kind filter keeps, in the live order: what the grouped list,
 * the header and the search start from.
 *
 * @example
 *   entriesOfKind(list, "hk").every((entry) => entry.kind === "hk"); // true
 */
export function entriesOfKind(list: RecordList, kind: SearchKindFilter): readonly ListEntry[] {
  return kind === "all" ? list.entries : list.entries.filter((entry) => entry.kind === kind);
}

/**
 * Whether a query holds a keyword; a query of spaces counts as none.
 *
 * @example
 *   isQueryActive(" \u3000 "); // false
 */
export function isQueryActive(query: string): boolean {
  return searchKeywords(query).length > 0;
}

/**
 * The records a search runs over: the kind-filtered entries narrowed by the role
 * filter, which applies to the search alone. Read again only when a filter
 * changes, not on every keystroke.
 *
 * @example
 *   recordsForSearch(entriesOfKind(list, "all"), "special"); // records whose number is a 特码 of their draw
 */
export function recordsForSearch(kindEntries: readonly ListEntry[], role: SearchRoleFilter): ReadonlyRecord[] {
  const kept = role === "all" ? kindEntries : kindEntries.filter((entry) => mentionMatchesSearchFilters(entry.mention, "all", role));
  return kept.map((entry) => entry.record);
}

/**
 * The search hits of a query among records; undefined without a query.
 *
 * @example
 *   queryHits(recordsForSearch(entries, "special"), "05"); // [{ row, tier: 1 }, …]
 *   queryHits(recordsForSearch(entries, "special"), " ");  // undefined
 */
export function queryHits(records: readonly ReadonlyRecord[], query: string): SearchHit[] | undefined {
  return isQueryActive(query) ? searchRecords(records, query) : undefined;
}

/**
 * The search hits of the page's query among the kind-filtered entries, narrowed
 * first by the role filter; undefined without a query (the grouped list is
 * shown then, role filter or not).
 *
 * @example
 *   listHits(entriesOfKind(list, "all"), { roleFilter: "special", query: "05" }); // hits whose number is a 特码 of their draw
 *   listHits(entriesOfKind(list, "all"), { roleFilter: "special", query: " " });  // undefined
 */
export function listHits(kindEntries: readonly ListEntry[], state: Pick<ListState, "query" | "roleFilter">): SearchHit[] | undefined {
  return isQueryActive(state.query) ? queryHits(recordsForSearch(kindEntries, state.roleFilter), state.query) : undefined;
}

/** One group of the list: the records of one number among those shown. */
export interface RecordGroup {
  shu: number;
  /** "术 {NN}" */
  label: string;
  /** The entries shown in this group, in the live order. */
  entries: ListEntry[];
}

/**
 * The first `visible` kind-filtered entries ordered by number, grouped by number;
 * inside a group the live order holds. The last group may be cut.
 *
 * @example
 *   groupVisibleEntries(entries, 50); // [{ shu: 3, label: "术 03", entries: [...] }, …]
 */
export function groupVisibleEntries(kindEntries: readonly ListEntry[], visible: number): RecordGroup[] {
  const byNumber = new Map<number, ListEntry[]>();
  for (const entry of kindEntries) {
    const bucket = byNumber.get(entry.record.shu);
    if (bucket) bucket.push(entry);
    else byNumber.set(entry.record.shu, [entry]);
  }
  const groups: RecordGroup[] = [];
  let left = visible;
  for (const shu of [...byNumber.keys()].sort((a, b) => a - b)) {
    if (left <= 0) break;
    const shown = (byNumber.get(shu) ?? []).slice(0, left);
    left -= shown.length;
    groups.push({ shu, label: `术 ${twoDigits(shu)}`, entries: shown });
  }
  return groups;
}

/**
 * The header's description line under the kind filter: none loaded yet, none
 * of the kind (the whole notebook or this kind), or how many numbers the
 * records cover and the day of the latest.
 *
 * @example
 *   listDescription(undefined, "all");        // "载入中…"
 *   listDescription([], "fc");                // "这个分类还没有记录"
 *   listDescription(entriesOfKind(list, "all"), "all"); // "覆盖 12 个数 · 最近 3月5日"
 */
export function listDescription(kindEntries: readonly ListEntry[] | undefined, kind: SearchKindFilter): string {
  if (!kindEntries) return "载入中…";
  const latest = kindEntries[0]?.record;
  if (!latest) return kind === "all" ? "还没有记录" : "这个分类还没有记录";
  const distinct = new Set(kindEntries.map((entry) => entry.record.shu)).size;
  return `覆盖 ${distinct} 个数 · 最近 ${formatMonthDay(latest.occurred_at ?? latest.created_at)}`;
}

/** What the page's body shows. */
export type ListBody = { type: "loading" } | { type: "empty-notebook" } | { type: "groups"; groups: RecordGroup[] } | { type: "results"; hits: SearchHit[] };

/** What the page shows for its records and state, apart from the filter rows. */
export interface ListView {
  /** The header's count: the search hits with a query, else the kind-filtered records; none while loading. */
  count: number | undefined;
  body: ListBody;
  loadMore: LoadMore | undefined;
}

/**
 * The header's count: the search hits of an active query, else the
 * kind-filtered records; undefined while loading.
 *
 * @example
 *   listCount(entriesOfKind(list, "hk"), undefined); // list.counts.hk
 */
export function listCount(kindEntries: readonly ListEntry[] | undefined, hits: readonly SearchHit[] | undefined): number | undefined {
  return kindEntries && (hits ?? kindEntries).length;
}

/**
 * The page's count, body and load-more block. `hits` are the search hits of an
 * active query, undefined without one; `kindEntries` undefined while loading.
 *
 * @example
 *   listView(list, entriesOfKind(list, "all"), undefined, 50).body; // { type: "groups", groups: [...] }
 */
export function listView(
  list: RecordList | undefined,
  kindEntries: readonly ListEntry[] | undefined,
  hits: SearchHit[] | undefined,
  visibleCount: number,
): ListView {
  if (!list || !kindEntries) return { count: undefined, body: { type: "loading" }, loadMore: undefined };
  const total = listCount(kindEntries, hits) ?? 0;
  let body: ListBody;
  if (hits) body = { type: "results", hits };
  else if (list.entries.length === 0) body = { type: "empty-notebook" };
  else body = { type: "groups", groups: groupVisibleEntries(kindEntries, visibleCount) };
  return { count: total, body, loadMore: loadMoreState(total, visibleCount) };
}

/** The page's filters and query, and how many rows it shows. */
export interface ListState {
  query: string;
  typeFilter: SearchKindFilter;
  roleFilter: SearchRoleFilter;
  visibleCount: number;
}

/** The page's state on an entry that restores nothing. */
export const freshListState: ListState = { query: "", typeFilter: "all", roleFilter: "all", visibleCount: LIST_STEP };

/**
 * The state after a change of the query or a filter: any real change shows the first 50 rows again.
 *
 * @example
 *   changeListFilters({ ...state, visibleCount: 150 }, { roleFilter: "flat" }).visibleCount; // 50
 */
export function changeListFilters(state: ListState, change: Partial<Omit<ListState, "visibleCount">>): ListState {
  const next = { ...state, ...change };
  const changed = next.query !== state.query || next.typeFilter !== state.typeFilter || next.roleFilter !== state.roleFilter;
  return changed ? { ...next, visibleCount: LIST_STEP } : state;
}

/** The load-more block's figures. */
export interface LoadMore {
  shown: number;
  total: number;
}

/**
 * The load-more block, when rows are left to show: total is the search hits
 * with a query, else the kind-filtered records.
 *
 * @example
 *   loadMoreState(120, 50); // { shown: 50, total: 120 }
 *   loadMoreState(40, 50);  // undefined
 */
export function loadMoreState(total: number, visible: number): LoadMore | undefined {
  return total > 0 && total > visible ? { shown: Math.min(visible, total), total } : undefined;
}

/**
 * The visible count after one load-more: 50 more, capped at the total.
 *
 * @example
 *   visibleAfterLoadMore(100, 120); // 120
 */
export function visibleAfterLoadMore(visible: number, total: number): number {
  return Math.min(visible + LIST_STEP, total);
}

/** The view that opening a record keeps for the next entry into the list, and the scroll position. */
export interface RememberedListView extends ListState {
  scrollY: number;
}

/**
 * A memory for one remembered list view, taken (and forgotten) by the next entry.
 *
 * @example
 *   const memory = createListViewMemory();
 *   memory.remember({ ...state, scrollY: 840 });
 *   memory.take(); // that view; a second take() gives undefined
 */
export function createListViewMemory() {
  let stored: RememberedListView | undefined;
  return {
    remember(view: RememberedListView): void {
      stored = { ...view };
    },
    take(): RememberedListView | undefined {
      const view = stored;
      stored = undefined;
      return view;
    },
  };
}

/** The remembered list view of this page process (kept in memory only, never stored). */
export const listViewMemory = createListViewMemory();

/** How a record's number sits in its draw, as the row's hit tag shows it. */
export interface HitTag {
  text: string;
  /** Tooltip; empty where the text says enough. */
  title: string;
  hit: boolean;
}

/** A row's draw line. */
export interface RowDrawLine {
  kind: LotteryKindKey;
  kindLabel: string;
  /** "中奖号码 {draw}" */
  label: string;
  tag: HitTag;
  /** The drawn numbers, for a sequence only (a single-number mention's draw is its tag). */
  numbers: DrawNumber[] | undefined;
}

const noLinks: ReadonlyMap<number, string> = new Map();

/**
 * The hit tag of a mention: its part on a hit of a single number, the place in
 * the draw on a hit of a sequence, "未中" on a miss.
 *
 * @example
 *   rowHitTag(parseDrawMention("大乐透 03.11.19.25.31.05.09", 5)); // { text: "第6位", title: "号码排序第 6 位", hit: true }
 */
export function rowHitTag(mention: DrawMention): HitTag {
  if (mention.hitIndex === null) return { text: "未中", title: "未在中奖号码", hit: false };
  if (mention.role) return { text: mention.role === "special" ? "特码" : "平码", title: "", hit: true };
  const place = mention.hitIndex + 1;
  return { text: `第${place}位`, title: `号码排序第 ${place} 位`, hit: true };
}

/**
 * The draw line of a row, or undefined for a record whose source names no draw.
 *
 * @example
 *   rowDrawLine(entry)?.label; // "中奖号码 03.11.19.25.31.05.09"
 */
export function rowDrawLine(entry: ListEntry): RowDrawLine | undefined {
  const { mention, kind, record } = entry;
  if (!mention || !kind) return undefined;
  return {
    kind,
    kindLabel: mention.type,
    label: `中奖号码 ${mention.draw}`,
    tag: rowHitTag(mention),
    numbers: mention.role ? undefined : drawNumbers(mention, record.shu, noLinks),
  };
}

/** The badge of a result row's meta line: the label and the highlighted number text. */
export interface ResultBadge {
  label: string;
  marked: string;
}

/**
 * The badge of a search hit: "术 = {NN}" in tier 1, "数位含 {tokens}" in tier 3
 * (the number keywords found in the two-digit number), none in the other tiers.
 *
 * @example
 *   resultBadge({ row: { ...record, shu: 21 }, tier: 3 }, "1 2"); // { label: "数位含 ", marked: "1 2" }
 */
export function resultBadge(hit: SearchHit, query: string): ResultBadge | undefined {
  const number = twoDigits(hit.row.shu);
  if (hit.tier === 1) return { label: "术 = ", marked: number };
  if (hit.tier === 3) return { label: "数位含 ", marked: numberKeywordsIn(number, query).join(" ") };
  return undefined;
}

/**
 * The search bar's scope while a query is set: "{kind label} · {role label}".
 *
 * @example
 *   searchScopeLabel("hk", "special"); // "香术 · 特码"
 */
export function searchScopeLabel(kind: SearchKindFilter, role: SearchRoleFilter): string {
  const kindLabel = searchKindFilters.find((option) => option.key === kind)?.label ?? kind;
  const roleLabel = searchRoleFilters.find((option) => option.key === role)?.label ?? role;
  return `${kindLabel} · ${roleLabel}`;
}
