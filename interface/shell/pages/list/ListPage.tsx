import { useCallback, useEffect, useMemo, useRef, useState } from "preact/hooks";
import { AppInfo } from "../../../data/appInfo";
import type { ReadonlyRecord } from "../../../data/record";
import { deleteRecord, readLiveRecordsInOrder } from "../../../data/records";
import { formatWhenShort } from "../../../data/time";
import { RecordDrawLine } from "../../../kb/ui/RecordDrawLine";
import { SearchPanel } from "../../../kb/ui/SearchPanel";
import { SearchResults } from "../../../kb/ui/SearchResults";
import { useDialog } from "../../components/DialogProvider";
import { EmptyState } from "../../components/EmptyState";
import { KindChips } from "../../components/KindChips";
import { NumberBall } from "../../components/NumberBall";
import { SearchBar } from "../../components/SearchBar";
import { PageHeader } from "../../components/PageHeader";
import { RecordCount } from "../../components/RecordCount";
import { useRecordsQuery } from "../../components/useAsync";
import { useTypingPause } from "../../components/useTypingPause";
import { navigate, pageRouter } from "../../navigation/navigator";
import {
  changeListFilters,
  entriesOfKind,
  freshListState,
  isQueryActive,
  listCount,
  listDescription,
  listView,
  listViewMemory,
  prepareRecordList,
  queryHits,
  recordsForSearch,
  rowDrawLine,
  visibleAfterLoadMore,
  type ListEntry,
  type ListState,
  type LoadMore,
  type RecordGroup,
} from "./recordList";
import "./ListPage.css";
// The shared icon button of its rows, after the page's own rules as it has always come.
import "../../components/TopBar.css";

const compose = () => navigate({ name: "compose", preset: {} });

/** The load-more block: the button, and loading by itself when the block comes within 320 px of the viewport. */
function LoadMoreBlock({ figures, onMore }: { figures: LoadMore; onMore: () => void }) {
  const block = useRef<HTMLDivElement>(null);
  const more = useRef(onMore);
  more.current = onMore;
  const observable = typeof IntersectionObserver !== "undefined";
  useEffect(() => {
    const element = block.current;
    if (!element || !observable) return undefined;
    // A new observer per step reports at once whether the block is still in reach after the rows grew.
    const observer = new IntersectionObserver((entries) => entries.some((entry) => entry.isIntersecting) && more.current(), { rootMargin: "320px 0px" });
    observer.observe(element);
    return () => observer.disconnect();
  }, [figures.shown, figures.total, observable]);
  return (
    <div ref={block} class="list-more">
      <button type="button" class="button list-more-button" onClick={onMore}>
        加载更多（已显示 {figures.shown} / {figures.total}）
      </button>
      {observable && <p class="list-more-hint">继续下滑会自动加载</p>}
    </div>
  );
}

interface RowProps {
  entry: ListEntry;
  menuOpen: boolean;
  onOpen: (id: string) => void;
  onMenu: (id: string | undefined) => void;
  onDelete: (id: string) => void;
}

function ListRow({ entry, menuOpen, onOpen, onMenu, onDelete }: RowProps) {
  const { record, kind } = entry;
  const line = rowDrawLine(entry);
  const when = formatWhenShort(record);
  return (
    <li class={kind ? `record-card list-row is-${kind}` : "record-card list-row"}>
      <button type="button" class="list-row-number" onClick={() => onOpen(record.id)}>
        <span class="visually-hidden">术 {record.shu}</span>
        <span aria-hidden="true">
          <NumberBall value={record.shu} kind={kind} />
        </span>
      </button>
      <div class="list-row-main">
        <button type="button" class="list-row-text" onClick={() => onOpen(record.id)}>
          {record.content}
        </button>
        {line && <RecordDrawLine line={line} />}
        {when && <p class="list-row-meta">{when}</p>}
      </div>
      <div class="list-row-actions">
        <button
          type="button"
          class="icon-button list-row-more"
          aria-label="更多操作"
          aria-haspopup="menu"
          aria-expanded={menuOpen}
          onClick={() => onMenu(menuOpen ? undefined : record.id)}
        >
          <svg viewBox="0 0 24 24" fill="currentColor" aria-hidden="true" focusable="false">
            <circle cx="5" cy="12" r="1.8" />
            <circle cx="12" cy="12" r="1.8" />
            <circle cx="19" cy="12" r="1.8" />
          </svg>
        </button>
        {menuOpen && (
          <>
            <div class="row-menu-backdrop" onPointerDown={() => onMenu(undefined)} />
            <div
              class="row-menu"
              role="menu"
              onKeyDown={(event) => {
                if (event.key === "Escape") onMenu(undefined);
              }}
            >
              <button type="button" role="menuitem" onClick={() => navigate({ name: "compose", id: record.id })}>
                编辑
              </button>
              <button type="button" role="menuitem" class="is-danger" onClick={() => onDelete(record.id)}>
                删除
              </button>
            </div>
          </>
        )}
      </div>
    </li>
  );
}

function GroupedList(props: { groups: RecordGroup[]; menuFor: string | undefined } & Omit<RowProps, "entry" | "menuOpen">) {
  const { groups, menuFor, ...row } = props;
  return (
    <div class="list-groups">
      {groups.map((group) => (
        <section key={group.shu} class="list-group" aria-label={group.label}>
          <h2 class="list-group-head">
            <span class="list-group-label">{group.label}</span>
            <span class="list-group-count">{group.entries.length} 条</span>
          </h2>
          <ul class="record-rows">
            {group.entries.map((entry) => (
              <ListRow key={entry.record.id} entry={entry} menuOpen={menuFor === entry.record.id} {...row} />
            ))}
          </ul>
        </section>
      ))}
    </div>
  );
}

/** The list page 观象: the records grouped by number, the kind filter, the search sheet and its results. */
export function ListPage() {
  const dialog = useDialog();
  const [restored] = useState(listViewMemory.take);
  const [state, setState] = useState<ListState>(() => (restored ? { ...restored } : freshListState));
  const [searchOpen, setSearchOpen] = useState(false);
  const [menuFor, setMenuFor] = useState<string | undefined>(undefined);
  const records = useRecordsQuery(readLiveRecordsInOrder);

  const list = useMemo(() => records.value && prepareRecordList(records.value), [records.value]);
  const kindEntries = useMemo(() => list && entriesOfKind(list, state.typeFilter), [list, state.typeFilter]);
  const searchable = useMemo(() => kindEntries && recordsForSearch(kindEntries, state.roleFilter), [kindEntries, state.roleFilter]);
  const hits = useMemo(() => searchable && queryHits(searchable, state.query), [searchable, state.query]);
  // Behind the open sheet the rows follow the query once typing pauses, so that a
  // keystroke paints the field and the counts alone; a filter applies at once.
  const { query: shownQuery, value: shownHits } = useTypingPause(searchOpen, state.query, hits);
  const view = useMemo(() => listView(list, kindEntries, shownHits, state.visibleCount), [list, kindEntries, shownHits, state.visibleCount]);
  const description = useMemo(() => listDescription(kindEntries, state.typeFilter), [kindEntries, state.typeFilter]);
  const queryActive = isQueryActive(state.query);
  const loadMore = view.loadMore;

  // The remembered scroll position, once the restored rows are on the page.
  const loaded = list !== undefined;
  useEffect(() => {
    if (!loaded || restored === undefined) return undefined;
    let second = 0;
    const first = requestAnimationFrame(() => {
      second = requestAnimationFrame(() => window.scrollTo(0, restored.scrollY));
    });
    return () => {
      cancelAnimationFrame(first);
      cancelAnimationFrame(second);
    };
  }, [loaded, restored]);

  // The address can go to a record and back before the record page is drawn (the
  // router reads the address as it is when told of each change): this page then never
  // went away, and the view it remembered for its return must not come back later.
  useEffect(
    () =>
      pageRouter().subscribe((route) => {
        if (route.name === "list") listViewMemory.take();
      }),
    [],
  );

  const change = (values: Partial<Omit<ListState, "visibleCount">>) => setState((before) => changeListFilters(before, values));
  const latest = useRef(state);
  latest.current = state;
  const openRecord = useCallback((id: string) => {
    listViewMemory.remember({ ...latest.current, scrollY: window.scrollY });
    navigate({ name: "detail", id });
  }, []);
  const openHit = useCallback((record: ReadonlyRecord) => openRecord(record.id), [openRecord]);
  const remove = useCallback(
    async (id: string) => {
      setMenuFor(undefined);
      if (!(await dialog.confirm("删除后不可恢复，确定删除？", { confirmLabel: "删除", danger: true }))) return;
      try {
        await deleteRecord(id);
      } catch (error) {
        await dialog.alert(error instanceof Error ? error.message : String(error));
      }
    },
    [dialog],
  );
  const lineOf = useCallback(
    (record: ReadonlyRecord) => {
      const entry = list?.entryOf.get(record);
      return entry && rowDrawLine(entry);
    },
    [list],
  );

  // The rows keep their rendering while only the sheet, the counts or the field change.
  const body = useMemo(() => {
    switch (view.body.type) {
      case "empty-notebook":
        return (
          <EmptyState
            title="还没有记录"
            text="看到什么，随手记一条"
            action={
              <button type="button" class="button button-primary" onClick={compose}>
                记第一条
              </button>
            }
          />
        );
      case "groups":
        return <GroupedList groups={view.body.groups} menuFor={menuFor} onOpen={openRecord} onMenu={setMenuFor} onDelete={remove} />;
      case "results":
        return <SearchResults hits={view.body.hits} query={shownQuery} limit={state.visibleCount} drawLineOf={lineOf} onOpen={openHit} />;
      default:
        return null;
    }
  }, [view.body, menuFor, openRecord, remove, shownQuery, state.visibleCount, lineOf, openHit]);

  return (
    <div class="list-page">
      <PageHeader
        kicker={`${AppInfo.name} · 观象`}
        title="观象"
        count={<RecordCount value={listCount(kindEntries, hits)} />}
        description={records.error && !list ? records.error.message : description}
        action={
          <button type="button" class="list-add" aria-label="新增记录" title="新增记录" onClick={compose}>
            <svg viewBox="0 0 24 24" fill="none" stroke="currentColor" stroke-width="2.2" stroke-linecap="round" aria-hidden="true" focusable="false">
              <path d="M12 5v14M5 12h14" />
            </svg>
          </button>
        }
      />
      <KindChips
        label="按号码分类筛选"
        allLabel="全部"
        value={state.typeFilter}
        onChange={(typeFilter) => change({ typeFilter })}
        counts={list ? list.counts : {}}
      />
      <SearchBar
        tall
        query={state.query}
        kind={state.typeFilter}
        role={state.roleFilter}
        open={searchOpen}
        onOpen={() => setSearchOpen(true)}
        onClear={() => change({ query: "" })}
      />
      <SearchPanel
        open={searchOpen}
        kind={state.typeFilter}
        role={state.roleFilter}
        query={state.query}
        onKindChange={(typeFilter) => change({ typeFilter })}
        onRoleChange={(roleFilter) => change({ roleFilter })}
        onQueryChange={(query) => change({ query })}
        onClose={() => setSearchOpen(false)}
        hitCount={hits?.length ?? 0}
        queryActive={queryActive}
      />
      {body}
      {loadMore && (
        <LoadMoreBlock
          figures={loadMore}
          onMore={() => setState((before) => ({ ...before, visibleCount: visibleAfterLoadMore(before.visibleCount, loadMore.total) }))}
        />
      )}
    </div>
  );
}
