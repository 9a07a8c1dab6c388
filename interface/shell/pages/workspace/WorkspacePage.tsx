import { useCallback, useEffect, useLayoutEffect, useMemo, useRef, useState } from "preact/hooks";
import { deleteRecord, readLiveRecords, readLiveRecordsInOrder } from "../../../data/records";
import { tagNameMap } from "../../../data/tags";
import { exportNotebook } from "../../../exchange/ui/exportFile";
import { openPredictionLevels } from "../../../lottery/ui/usePredictionLevels";
import { hostBridge } from "../../../platform/hostBridge";
import { watchOpenedFiles } from "../../../platform/hostWindow";
import { useDialog } from "../../components/DialogProvider";
import { useDesktopShortcuts } from "../../components/useDesktopShortcuts";
import { prepareRecordsQuery, usePreparedAnswer, useRecordsQuery } from "../../components/useAsync";
import { confirmLeave, navigate } from "../../navigation/navigator";
import { closeWindowAfterAsking } from "../../navigation/windowClosing";
import { browserLevelHistory } from "../../navigation/pageLevels";
import { entriesOfKind, prepareRecordList, queryHits, recordsForSearch, type ListEntry } from "../list/recordList";
import type { ComposePreset } from "../../navigation/routes";
import {
  afterDelete,
  composeSaved,
  deletedMessage,
  deleteQuestion,
  drawerView,
  editRecord,
  exportMessage,
  firstRecordByNumber,
  firstTablePage,
  importDone,
  initialTableState,
  initialWorkspaceState,
  openDrawer,
  openImport,
  phoneRouteOf,
  settleTable,
  switchSection,
  tableRows,
  type WorkspaceSection,
  WORKSPACE_MIN_WIDTH,
  type WorkspaceState,
} from "./workspaceTable";
import { NumbersPage, PredictionsPage, ReferencePage, SettingsPage } from "../laterPages";
import { DataSection } from "./DataSection";
import { ComposeOverlay, ImportOverlay } from "./Overlays";
import { RecordDrawer } from "./RecordDrawer";
import { SideColumn } from "./SideColumn";
import { TitleBar } from "./TitleBar";
import "./WorkspacePage.css";

/** How long after the animation frame that follows the first one the reading of every record starts. */
const FIRST_PAGE_SHOWN_MS = 50;
/** How long the reading of every record waits at most for the first frame to be shown. */
const FIRST_PAGE_SHOWN_AT_LATEST_MS = 1000;
/** Resolves once the frame with the table's first page read at start has been shown (at once without one). */
let firstPageShown: Promise<void> = Promise.resolve();

/** The live records and the tag names, read together and replaced together. */
async function readNotebook() {
  // This holds the page's thread for tens of milliseconds in a large notebook: the window would not show that frame meanwhile.
  await firstPageShown;
  const [records, tagNames] = await Promise.all([readLiveRecordsInOrder(), tagNameMap()]);
  const list = prepareRecordList(records);
  const byId = new Map<string, ListEntry>(list.entries.map((entry) => [entry.record.id, entry]));
  return { list, tagNames, byId, firstByNumber: firstRecordByNumber(list) };
}

/** The table's first page alone, for the first frame. */
async function readFirstTablePage() {
  return firstTablePage(await readLiveRecords());
}

/**
 * Reads the table's first page before the workspace's first render, so that its
 * first frame shows those rows in place of "载入中…"; the workspace reads every
 * record (their order, draws, kind counts and indexes) once that frame is drawn.
 *
 * @example
 *   await prepareWorkspace(); render(<App />, root);
 */
export async function prepareWorkspace(): Promise<void> {
  await prepareRecordsQuery(readFirstTablePage);
  firstPageShown = new Promise((shown) => {
    // The desktop host's window shows a frame some tens of milliseconds after the next one has begun, and work on the
    // page's thread before that holds it back (measured); a page that draws no frames (hidden) reads a moment later.
    requestAnimationFrame(() => requestAnimationFrame(() => setTimeout(shown, FIRST_PAGE_SHOWN_MS)));
    setTimeout(shown, FIRST_PAGE_SHOWN_AT_LATEST_MS);
  });
}

const messageOf = (error: unknown) => (error instanceof Error ? error.message : String(error));
const danger = { confirmLabel: "删除", danger: true };

/**
 * The desktop workspace on the route `pc`: the title bar, the side navigation,
 * the section shown (the record table, or an embedded page), the record drawer
 * and the compose and import overlays.
 *
 * @example
 *   if (route.name === "pc") return <WorkspacePage />;
 */
export function WorkspacePage() {
  const dialog = useDialog();
  // Mounted with no answer, this reads after the first frame is drawn; until it answers, the first page read before stands in.
  const notebook = useRecordsQuery(readNotebook);
  const firstPage = usePreparedAnswer(readFirstTablePage);
  const loaded = notebook.value;
  const list = loaded?.list;
  const [table, setTable] = useState(initialTableState);
  const [workspace, setWorkspace] = useState<WorkspaceState>(initialWorkspaceState);
  const [busy, setBusy] = useState(false);
  const [message, setMessage] = useState<string | null>(null);
  const [searchOpen, setSearchOpen] = useState(false);
  /** The file handed to the program that the import overlay reads, counted so that the same file twice reads twice. */
  const [opened, setOpened] = useState<{ path: string; count: number } | null>(null);

  // Each step is kept until its own inputs change: a keystroke runs the search alone.
  const kindEntries = useMemo(() => list && entriesOfKind(list, table.kindFilter), [list, table.kindFilter]);
  const searchable = useMemo(() => kindEntries && recordsForSearch(kindEntries, table.roleFilter), [kindEntries, table.roleFilter]);
  const hits = useMemo(() => searchable && queryHits(searchable, table.query), [searchable, table.query]);
  const rows = useMemo(() => list && kindEntries && tableRows(list, kindEntries, hits), [list, kindEntries, hits]);
  // A load with fewer rows (a delete, an import) settles the page and drops selections that are gone.
  useEffect(() => {
    if (loaded && rows) setTable((state) => settleTable(state, rows, loaded.byId));
  }, [loaded, rows]);

  const showRecord = useCallback((id: string) => setWorkspace((state) => openDrawer(state, id)), []);
  const edit = useCallback((id: string) => setWorkspace((state) => editRecord(state, id)), []);
  const compose = (preset: ComposePreset) => setWorkspace((state) => ({ ...state, compose: { kind: "new", preset } }));

  const removeOne = useCallback(
    async (id: string) => {
      if (!(await dialog.confirm(deleteQuestion(), danger))) return;
      setBusy(true);
      try {
        await deleteRecord(id);
        setWorkspace((state) => afterDelete(state, [id]));
        setMessage(deletedMessage(1));
      } catch (error) {
        setMessage(messageOf(error));
      } finally {
        setBusy(false);
      }
    },
    [dialog],
  );

  const removeSelected = async () => {
    const chosen = [...table.selection];
    if (chosen.length === 0) return;
    if (!(await dialog.confirm(deleteQuestion(chosen.length), danger))) return;
    setBusy(true);
    const deleted: string[] = [];
    try {
      // One after the other: a failure leaves those before it deleted, and the rest selected.
      for (const id of chosen) {
        await deleteRecord(id);
        deleted.push(id);
      }
      setTable((state) => ({ ...state, selection: new Set() }));
      setMessage(deletedMessage(chosen.length));
    } catch (error) {
      setMessage(messageOf(error));
    } finally {
      setWorkspace((state) => afterDelete(state, deleted));
      setBusy(false);
    }
  };

  const exportJson = async () => {
    try {
      setMessage(exportMessage(await exportNotebook()));
    } catch (error) {
      setMessage(exportMessage(error instanceof Error ? error : new Error(String(error))));
    }
  };

  /** Shows a section once the leave guard allows it; false when it did not. */
  const choose = async (next: WorkspaceSection): Promise<boolean> => {
    if (!(await confirmLeave())) return false;
    // The levels that 推算 pushed while it was shown here leave with it, so that a back step stays in the workspace.
    const levels = workspace.section === "predictions" && next !== "predictions" ? openPredictionLevels() : 0;
    setWorkspace((state) => switchSection(state, next));
    setSearchOpen(false);
    if (levels > 0) browserLevelHistory().go(-levels);
    return true;
  };

  const desktop = hostBridge() !== undefined;
  useDesktopShortcuts(desktop, {
    compose: () => compose({}),
    search: () => {
      if (workspace.section === "data") setSearchOpen(true);
      else void choose("data").then((shown) => shown && setSearchOpen(true));
    },
    close: closeWindowAfterAsking,
  });

  // A file handed to the program opens the import overlay on it, the section's
  // unsaved input asked about first, as for any other way out of it.
  const openFile = (path: string) =>
    void choose(workspace.section).then((shown) => {
      if (!shown) return;
      setOpened((before) => ({ path, count: (before?.count ?? 0) + 1 }));
      setWorkspace(openImport);
    });
  const openFileNow = useRef(openFile);
  openFileNow.current = openFile;
  useEffect(
    () =>
      watchOpenedFiles(
        (path) => openFileNow.current(path),
        (error) => void dialog.alert(`读取文件失败：${error.message}`),
      ),
    [],
  );

  const drawerEntry = workspace.drawer === null ? undefined : loaded?.byId.get(workspace.drawer);
  const view = useMemo(() => drawerEntry && loaded && drawerView(drawerEntry, loaded.firstByNumber, loaded.tagNames), [drawerEntry, loaded]);
  const { section, compose: composeTarget } = workspace;
  // A browser narrower than the workspace gets the phone frame's page of the section
  // instead, unless a half-written record is open (the host's window has a least size of its own).
  const composing = composeTarget.kind !== "none";
  useEffect(() => {
    if (desktop || composing) return undefined;
    const narrow = window.matchMedia(`(max-width: ${WORKSPACE_MIN_WIDTH - 1}px)`);
    const follow = () => narrow.matches && navigate(phoneRouteOf(section), { replace: true });
    follow();
    narrow.addEventListener("change", follow);
    return () => narrow.removeEventListener("change", follow);
  }, [desktop, composing, section]);

  // A section entered anew starts at its top, whatever the one before was scrolled to.
  const main = useRef<HTMLElement>(null);
  useLayoutEffect(() => main.current?.scrollTo(0, 0), [section]);

  return (
    <div class="pc-workspace">
      <TitleBar desktop={desktop} />
      <div class="pc-body">
        <SideColumn section={section} onChoose={(next) => void choose(next)} />
        <div class="pc-stage">
          <main class="pc-main" ref={main}>
            {section === "data" && (
              <DataSection
                list={list}
                rows={rows}
                firstPage={firstPage}
                table={table}
                setTable={setTable}
                busy={busy}
                message={message}
                error={notebook.error?.message}
                searchOpen={searchOpen}
                setSearchOpen={setSearchOpen}
                shortcutHints={desktop}
                onAdd={() => compose({})}
                onExport={() => void exportJson()}
                onDeleteSelected={() => void removeSelected()}
                onOpen={showRecord}
                onEdit={edit}
                onDelete={removeOne}
              />
            )}
            {section === "numbers" && <NumbersPage openRecord={showRecord} newRecord={compose} />}
            {section === "predictions" && <PredictionsPage openRecord={showRecord} />}
            {section === "docs" && <ReferencePage />}
            {section === "settings" && <SettingsPage openImport={() => setWorkspace(openImport)} />}
          </main>
          {composeTarget.kind !== "none" && (
            <ComposeOverlay
              key={composeTarget.kind === "edit" ? composeTarget.id : "new"}
              target={composeTarget}
              onCancelled={() => setWorkspace((state) => ({ ...state, compose: { kind: "none" } }))}
              onSaved={(id) => setWorkspace((state) => composeSaved(state, id))}
            />
          )}
          {workspace.importOpen && (
            <ImportOverlay
              key={opened?.count ?? 0}
              openedPath={opened?.path}
              onClosed={() => {
                setOpened(null);
                setWorkspace((state) => ({ ...state, importOpen: false }));
              }}
              onDone={() => {
                setOpened(null);
                setWorkspace(importDone);
              }}
            />
          )}
        </div>
      </div>
      {view && (
        <RecordDrawer
          view={view}
          fold={workspace.fold}
          busy={busy}
          onFold={() => setWorkspace((state) => ({ ...state, fold: !state.fold }))}
          onNumber={(linkId) => linkId !== null && showRecord(linkId)}
          onEdit={() => edit(view.id)}
          onDelete={() => void removeOne(view.id)}
          onClose={() => setWorkspace((state) => ({ ...state, drawer: null, fold: false }))}
        />
      )}
    </div>
  );
}
