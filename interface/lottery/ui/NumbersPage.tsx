import type { JSX } from "preact";
import { useEffect, useLayoutEffect, useMemo, useRef, useState } from "preact/hooks";
import { AppInfo } from "../../data/appInfo";
import { listLiveRecords } from "../../data/records";
import { EmptyState } from "../../shell/components/EmptyState";
import { KindChips } from "../../shell/components/KindChips";
import { NumberBall } from "../../shell/components/NumberBall";
import { PageHeader } from "../../shell/components/PageHeader";
import { SegmentedControl } from "../../shell/components/SegmentedControl";
import { useRecordsQuery } from "../../shell/components/useAsync";
import { useTheme } from "../../shell/components/useTheme";
import { scrollBehavior } from "../../shell/appearance/motion";
import { navigate } from "../../shell/navigation/navigator";
import type { ComposePreset } from "../../shell/navigation/routes";
import { drawRoles, kindNumberInk, lotteryKind } from "../kinds";
import type { NumberSourceEntry } from "../numberSources";
import {
  GRID_COLUMNS,
  cellIndexAfterKey,
  choosePart,
  initialNumbersView,
  newRecordPreset,
  numberCells,
  numberDetail,
  readNumberSources,
  takeFirstEntry,
} from "../numbersView";
import type { NumberDetail, NumbersSelection } from "../numbersView";
import "./NumbersPage.css";

const roleOptions = drawRoles.map((role) => ({ value: role.key, label: role.label, hint: role.hint }));
const noEntries: readonly NumberSourceEntry[] = [];

/** Where a host page (the desktop workspace) opens records itself instead of navigating. */
export interface NumbersPageActions {
  openRecord?: (id: string) => void;
  newRecord?: (preset: ComposePreset) => void;
}

/**
 * The number view 术普: the kind and part tabs, the grid of the part's numbers
 * with their source counts, and the selected number's source records.
 *
 * @example
 *   <NumbersPage />
 *   <NumbersPage openRecord={openDrawer} newRecord={startCompose} />
 */
export function NumbersPage({ openRecord, newRecord }: NumbersPageActions) {
  const records = useRecordsQuery(listLiveRecords);
  const theme = useTheme();
  const read = useMemo(() => records.value && readNumberSources(records.value), [records.value]);
  const [state, setState] = useState(initialNumbersView);
  // The first selection from the index is shown in the very render that brings the index.
  const view = read ? takeFirstEntry(state, read.index) : state;
  useLayoutEffect(() => {
    if (view !== state) setState(view);
  }, [view, state]);

  const { selection } = view;
  const index = read?.index ?? noEntries;
  const cells = useMemo(() => numberCells(index, selection), [index, selection]);
  const detail = useMemo(() => numberDetail(index, selection), [index, selection]);
  const kind = lotteryKind(selection.kind);

  const detailRef = useRef<HTMLElement>(null);
  const [scrollRequests, setScrollRequests] = useState(0);
  useEffect(() => {
    if (scrollRequests === 0) return;
    detailRef.current?.scrollIntoView({ behavior: scrollBehavior(), block: "start" });
  }, [scrollRequests]);

  const select = (next: NumbersSelection) => setState({ ...view, selection: next });
  const pressCell = (number: number) => {
    if (number !== selection.number) select({ ...selection, number });
    setScrollRequests((count) => count + 1);
  };
  const startRecord = () => {
    const preset = newRecordPreset(selection);
    if (newRecord) newRecord(preset);
    else navigate({ name: "compose", preset });
  };
  const showRecord = (id: string) => {
    if (openRecord) openRecord(id);
    else navigate({ name: "detail", id });
  };

  const tint = { "--kind-tint": kind.color, "--kind-ink": kindNumberInk(kind.key, theme) } as JSX.CSSProperties;
  return (
    <div class="numbers-page">
      <PageHeader
        kicker={`${AppInfo.name} · 术普`}
        title="术普"
        description="按术的类型查看每个号码的全部来源记录与描述。"
        action={
          <button type="button" class="button button-primary" onClick={startRecord}>
            新增术普记录
          </button>
        }
      />
      <div class="numbers-tabs">
        <KindChips label="术的类型" value={selection.kind} counts={read?.counts ?? {}} onChange={(key) => select(choosePart(selection, key, selection.role))} />
        <SegmentedControl
          label="平码或特码"
          options={roleOptions}
          value={selection.role}
          onChange={(role) => select(choosePart(selection, selection.kind, role))}
        />
      </div>
      <NumberGrid cells={cells} selection={selection} loading={!read} style={tint} onPress={pressCell} />
      <section ref={detailRef} class="numbers-detail" style={tint} aria-live="polite" aria-labelledby="numbers-detail-title">
        <DetailHead detail={detail} selection={selection} />
        {records.error ? (
          <p class="numbers-error" role="alert">
            {records.error.message}
          </p>
        ) : (
          read && <SourceList detail={detail} onOpen={showRecord} />
        )}
      </section>
    </div>
  );
}

/** The grid of one part's numbers: one tab stop, moved by the arrow keys, Home and End. */
function NumberGrid(props: {
  cells: ReturnType<typeof numberCells>;
  selection: NumbersSelection;
  loading: boolean;
  style: JSX.CSSProperties;
  onPress: (number: number) => void;
}) {
  const { cells, selection, loading, style, onPress } = props;
  const grid = useRef<HTMLDivElement>(null);
  const [focused, setFocused] = useState<number | undefined>(undefined);
  const tabStop = focused !== undefined && focused <= cells.length ? focused : selection.number;

  const onKeyDown = (event: JSX.TargetedKeyboardEvent<HTMLDivElement>) => {
    const buttons = [...(grid.current?.querySelectorAll<HTMLButtonElement>(":scope > button") ?? [])];
    const from = buttons.findIndex((button) => button === event.target);
    if (from < 0) return;
    const next = cellIndexAfterKey(event.key, from, buttons.length, GRID_COLUMNS);
    if (next === undefined) return;
    event.preventDefault();
    buttons[next]?.focus();
  };

  return (
    <div
      ref={grid}
      class={loading ? "numbers-grid is-loading" : "numbers-grid"}
      role="group"
      aria-label="号码列表"
      aria-busy={loading || undefined}
      style={{ ...style, "--grid-columns": GRID_COLUMNS }}
      onKeyDown={onKeyDown}
    >
      {cells.map((cell) => (
        <button
          key={cell.number}
          type="button"
          class={`numbers-cell${cell.active ? " is-active" : ""}${cell.empty ? " is-empty" : ""}`}
          aria-pressed={cell.active}
          tabIndex={cell.number === tabStop ? 0 : -1}
          onFocus={() => setFocused(cell.number)}
          onClick={() => onPress(cell.number)}
        >
          <NumberBall value={cell.number} kind={selection.kind} size="small" marked={cell.active} dashed={cell.empty && !cell.active} />
          <span class="numbers-cell-count">{cell.countText}</span>
        </button>
      ))}
    </div>
  );
}

function DetailHead({ detail, selection }: { detail: NumberDetail; selection: NumbersSelection }) {
  return (
    <header class="numbers-detail-head">
      <h2 id="numbers-detail-title" class="numbers-detail-title">
        <span class="numbers-detail-kind">{detail.kindLabel}</span>
        <span class="numbers-detail-role">{detail.roleLabel}</span>
        <span class="visually-hidden">{detail.numberText}</span>
      </h2>
      <span aria-hidden="true">
        <NumberBall value={selection.number} kind={selection.kind} size="large" marked />
      </span>
    </header>
  );
}

function SourceList({ detail, onOpen }: { detail: NumberDetail; onOpen: (id: string) => void }) {
  if (detail.sources.length === 0) return <EmptyState title="暂无来源记录" text="这个号码还没有在观象数据中出现。" />;
  return (
    <ol class="numbers-sources">
      {detail.sources.map((item, position) => (
        <li key={item.key} class="numbers-source">
          <p class="numbers-source-meta">
            <span class="numbers-source-role">{item.roleLabel}</span>
            <span class="numbers-source-when">{item.when}</span>
          </p>
          <p id={`numbers-source-${position}`} class="numbers-source-content">
            {item.content}
          </p>
          <button type="button" class="button numbers-source-open" aria-describedby={`numbers-source-${position}`} onClick={() => onOpen(item.recordId)}>
            查看记录
          </button>
        </li>
      ))}
    </ol>
  );
}
