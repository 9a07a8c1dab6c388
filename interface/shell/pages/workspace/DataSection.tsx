import { useCallback, useMemo } from "preact/hooks";
import { AppInfo } from "../../../data/appInfo";
import { SearchPanel } from "../../../kb/ui/SearchPanel";
import { KindChips } from "../../components/KindChips";
import { PageHeader } from "../../components/PageHeader";
import { RecordCount } from "../../components/RecordCount";
import { useTypingPause } from "../../components/useTypingPause";
import { SHORTCUT_HINTS } from "../../components/desktopShortcuts";
import { isQueryActive, type ListEntry, type RecordList } from "../list/recordList";
import {
  changeTableFilters,
  headerChecked,
  showsFirstTablePage,
  tablePage,
  toggleHeader,
  toggleRow,
  turnPage,
  workspaceDescription,
  type FirstTablePage,
  type TableState,
} from "./workspaceTable";
import { BatchBar } from "./BatchBar";
import { RecordTable, type RowActions } from "./RecordTable";
import { SearchBar } from "../../components/SearchBar";
import { TablePager } from "./TablePager";
import "./DataSection.css";

/** What the data section asks of the workspace. */
export interface DataSectionActions extends Omit<RowActions, "onToggle"> {
  onAdd: () => void;
  onExport: () => void;
  onDeleteSelected: () => void;
}

/**
 * The data section 观象: the header with its count, description and actions, the
 * kind chips, the search bar with the shared search sheet, the batch bar, the
 * table of 50 rows a page and the pager.
 *
 * @example
 *   <DataSection list={list} rows={rows} firstPage={undefined} table={table} setTable={setTable} busy={false} message={null} {...actions} />
 */
export function DataSection(
  props: {
    list: RecordList | undefined;
    rows: readonly ListEntry[] | undefined;
    /** What the table shows first, while `rows` are still read. */
    firstPage: FirstTablePage | undefined;
    table: TableState;
    setTable: (change: (state: TableState) => TableState) => void;
    busy: boolean;
    message: string | null;
    error: string | undefined;
    /** The search sheet is open (the workspace's Ctrl+F opens it too). */
    searchOpen: boolean;
    setSearchOpen: (open: boolean) => void;
    /** The controls' tooltips name their shortcuts (inside the desktop host, where they work). */
    shortcutHints: boolean;
  } & DataSectionActions,
) {
  const {
    list,
    rows,
    firstPage,
    table,
    setTable,
    busy,
    message,
    error,
    searchOpen,
    setSearchOpen,
    shortcutHints,
    onAdd,
    onExport,
    onDeleteSelected,
    ...rowActions
  } = props;
  // Behind the open sheet the table follows the query once typing pauses, so that a
  // keystroke paints the field and the counts alone; a filter applies at once.
  const { query: shownQuery, value: shownRows } = useTypingPause(searchOpen, table.query, rows);
  // Until the rows are read, the first page read before the first frame stands for them, where the state shows it.
  const early = shownRows ? undefined : firstPage && showsFirstTablePage(table) ? firstPage : undefined;
  const fullPage = useMemo(() => tablePage(shownRows ?? [], table.page), [shownRows, table.page]);
  const page = early?.page ?? fullPage;
  // Over every row: read again only when the rows change, not on a page turn or a selection.
  const fullDescription = useMemo(() => workspaceDescription(shownRows, table.kindFilter), [shownRows, table.kindFilter]);
  const description = early?.description ?? fullDescription;
  const change = (values: Partial<Pick<TableState, "query" | "kindFilter" | "roleFilter">>) => setTable((state) => changeTableFilters(state, values));
  const onToggle = useCallback((id: string) => setTable((state) => ({ ...state, selection: toggleRow(state.selection, id) })), [setTable]);
  const onToggleAll = useCallback(() => setTable((state) => ({ ...state, selection: toggleHeader(state.selection, page.rows) })), [setTable, page.rows]);
  const queryActive = isQueryActive(table.query);

  return (
    <section class="pc-data">
      <PageHeader
        kicker={`${AppInfo.name} · 观象`}
        title="观象"
        count={<RecordCount value={rows?.length ?? early?.total} />}
        description={error && !shownRows ? error : description}
        action={
          <div class="pc-data-actions">
            <button type="button" class="button button-primary" title={shortcutHints ? SHORTCUT_HINTS.compose : undefined} onClick={onAdd}>
              新增记录
            </button>
            <button type="button" class="pc-link" onClick={onExport}>
              导出 JSON
            </button>
          </div>
        }
      />
      <div class="pc-data-filters">
        <KindChips
          label="按号码分类筛选"
          allLabel="全部"
          allDot={false}
          value={table.kindFilter}
          onChange={(kindFilter) => change({ kindFilter })}
          counts={list ? list.counts : early ? { all: early.total } : {}}
        />
        <SearchBar
          query={table.query}
          kind={table.kindFilter}
          role={table.roleFilter}
          open={searchOpen}
          onOpen={() => setSearchOpen(true)}
          onClear={() => change({ query: "" })}
          hint={shortcutHints ? SHORTCUT_HINTS.search : undefined}
        />
      </div>
      <SearchPanel
        open={searchOpen}
        kind={table.kindFilter}
        role={table.roleFilter}
        query={table.query}
        onKindChange={(kindFilter) => change({ kindFilter })}
        onRoleChange={(roleFilter) => change({ roleFilter })}
        onQueryChange={(query) => change({ query })}
        onClose={() => setSearchOpen(false)}
        hitCount={rows?.length ?? early?.total ?? 0}
        queryActive={queryActive}
      />
      <BatchBar
        selected={table.selection.size}
        busy={busy}
        message={message}
        onDelete={onDeleteSelected}
        onClear={() => setTable((state) => ({ ...state, selection: new Set() }))}
      />
      <RecordTable
        rows={page.rows}
        loading={!shownRows && !early}
        query={isQueryActive(shownQuery) ? shownQuery : ""}
        selection={table.selection}
        busy={busy}
        allChecked={headerChecked(page.rows, table.selection)}
        onToggleAll={onToggleAll}
        onToggle={onToggle}
        {...rowActions}
      />
      <TablePager page={page} onStep={(step) => setTable((state) => turnPage(state, page, step))} />
    </section>
  );
}
