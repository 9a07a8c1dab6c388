import type { JSX } from "preact";
import { useEffect, useMemo, useState } from "preact/hooks";
import type { Record } from "../../../data/record";
import { deleteRecord, getLiveRecord, listLiveRecords } from "../../../data/records";
import { tagNameMap } from "../../../data/tags";
import { TrigramRing } from "../../../kb/ui/TrigramRing";
import { kindNumberInk, lotteryKind, type LotteryKindKey } from "../../../lottery/kinds";
import { useDialog } from "../../components/DialogProvider";
import { EmptyState } from "../../components/EmptyState";
import { KeptParts } from "../../components/KeptParts";
import { NumberBall } from "../../components/NumberBall";
import { TopBar } from "../../components/TopBar";
import { useAsync } from "../../components/useAsync";
import { useTheme } from "../../components/useTheme";
import { navigate } from "../../navigation/navigator";
import { numberLinkLabel, recordView, type DrawNumber } from "./recordView";
import "./RecordPage.css";

const noTags: ReadonlyMap<string, string> = new Map();
const noRecords: readonly Record[] = [];

/**
 * The record page of one live record; the not-found state for any other id.
 * Give it `key={id}` so that a new id starts afresh.
 *
 * @example
 *   <RecordPage key={id} id={id} />
 */
export function RecordPage({ id }: { id: string }) {
  const record = useAsync(() => getLiveRecord(id), [id]);
  const tagNames = useAsync(tagNameMap, []);

  useEffect(() => {
    window.scrollTo(0, 0);
  }, [id]);

  if (record.value === undefined && !record.error) return null;
  const shown = record.value;
  if (!shown) {
    return (
      <div class="record-page">
        <TopBar title="记录" />
        <EmptyState
          title="这条记录不存在"
          text={record.error ? record.error.message : "可能已被删除"}
          action={
            <button type="button" class="button" onClick={() => navigate({ name: "list" })}>
              回到列表
            </button>
          }
        />
      </div>
    );
  }
  return <RecordContent record={shown} tagNames={tagNames.value ?? noTags} />;
}

/** False until the frame after the first render has been painted. */
function usePaintedOnce(): boolean {
  const [painted, setPainted] = useState(false);
  useEffect(() => {
    let timer = 0;
    const frame = requestAnimationFrame(() => {
      timer = window.setTimeout(() => setPainted(true));
    });
    return () => {
      cancelAnimationFrame(frame);
      window.clearTimeout(timer);
    };
  }, []);
  return painted;
}

function RecordContent({ record, tagNames }: { record: Record; tagNames: ReadonlyMap<string, string> }) {
  const dialog = useDialog();
  const painted = usePaintedOnce();
  // The records behind the number links, read again whenever the source differs. Reading (and
  // copying) every record waits until the record has been painted, so it shows at once and its
  // links follow.
  const { source } = record;
  const linked = useAsync(() => (source && painted ? listLiveRecords() : Promise.resolve(noRecords)), [source, painted]);
  const liveRecords = linked.value ?? noRecords;
  const theme = useTheme();
  const view = useMemo(() => recordView(record, liveRecords, tagNames), [record, liveRecords, tagNames]);
  const edit = () => navigate({ name: "compose", id: record.id });
  const remove = async () => {
    if (!(await dialog.confirm("删除后不可恢复，确定删除？", { confirmLabel: "删除", danger: true }))) return;
    await deleteRecord(record.id);
    navigate({ name: "list" }, { replace: true });
  };
  const tint: JSX.CSSProperties | undefined = view.kindKey
    ? { "--record-tint": lotteryKind(view.kindKey).color, "--record-ink": kindNumberInk(view.kindKey, theme) }
    : undefined;

  return (
    <div class="record-page">
      <TopBar
        title="记录"
        actions={
          <button type="button" class="icon-button" aria-label="编辑" title="编辑" onClick={edit}>
            <svg viewBox="0 0 24 24" fill="none" stroke="currentColor" stroke-width="2" stroke-linecap="round" stroke-linejoin="round" aria-hidden="true">
              <path d="M4 20h4L19 9l-4-4L4 16v4zM13.5 6.5l4 4" />
            </svg>
          </button>
        }
      />
      <section class={view.kindKey ? "record-identity is-tinted" : "record-identity"} style={tint}>
        <TrigramRing size={116}>
          <span class="record-number">{view.number}</span>
        </TrigramRing>
        <div class="record-identity-lines">
          {view.mention ? (
            <>
              <p class="record-kind-line">
                <span class="record-kind">{view.mention.kindLabel}</span>
                <span class="record-hit">{view.mention.hitLabel}</span>
              </p>
              <DrawLine numbers={view.mention.numbers} kind={view.kindKey ?? undefined} />
            </>
          ) : (
            <p class="record-kind-line">
              <span class="record-unsorted">未分类</span>
            </p>
          )}
          <p class="record-time">
            <KeptParts text={view.timeLine} />
          </p>
        </div>
      </section>
      <p class="record-content">{view.content}</p>
      {view.chips.length > 0 && (
        <ul class="record-chips" aria-label="标签">
          {view.chips.map((chip, index) => (
            <li key={`${index}:${chip.text}`} class={`record-chip is-${chip.kind}`} title={chip.text}>
              {chip.text}
            </li>
          ))}
        </ul>
      )}
      {view.derivation !== null && <Derivation text={view.derivation} />}
      <p class="record-stamp">{view.enteredAt}</p>
      <div class="record-actions">
        <button type="button" class="button" onClick={edit}>
          编 辑
        </button>
        <button type="button" class="button button-danger-quiet" onClick={() => void remove()}>
          删 除
        </button>
      </div>
    </div>
  );
}

function DrawLine({ numbers, kind }: { numbers: readonly DrawNumber[]; kind: LotteryKindKey | undefined }) {
  return (
    <p class="record-draw-line">
      <span class="record-draw-label">中奖</span>
      {numbers.map((number, index) => {
        const ball = <NumberBall value={number.value} kind={kind} size="small" marked={number.own} />;
        return (
          <span key={index} class="record-draw-item">
            {number.backStarts && (
              <span class="record-draw-separator" aria-hidden="true">
                ---
              </span>
            )}
            {number.linkId !== null ? (
              <button
                type="button"
                class="record-draw-link"
                title={numberLinkLabel(number.text)}
                aria-label={numberLinkLabel(number.text)}
                onClick={() => navigate({ name: "detail", id: number.linkId as string })}
              >
                {ball}
              </button>
            ) : (
              <span class={number.own ? "record-draw-number is-own" : "record-draw-number"}>{ball}</span>
            )}
          </span>
        );
      })}
    </p>
  );
}

function Derivation({ text }: { text: string }) {
  const [open, setOpen] = useState(false);
  return (
    <div class="record-derivation">
      <button type="button" class="record-fold" aria-expanded={open} onClick={() => setOpen(!open)}>
        <svg
          class="record-fold-chevron"
          viewBox="0 0 24 24"
          fill="none"
          stroke="currentColor"
          stroke-width="2"
          stroke-linecap="round"
          stroke-linejoin="round"
          aria-hidden="true"
        >
          <path d="M9 5l7 7-7 7" />
        </svg>
        推算过程
      </button>
      {open && <p class="record-derivation-text">{text}</p>}
    </div>
  );
}
