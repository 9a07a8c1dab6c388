import { useState } from "preact/hooks";
import type { Record } from "../../data/record";
import { NumberBall } from "../../shell/components/NumberBall";
import { drawRole, lotteryKind } from "../kinds";
import type { Prediction, PredictionChoices } from "../prediction";
import { predictionSummary } from "../predictionNumbers";
import { setPredictionChoice } from "../predictionStore";
import { predictionSections, predictionTimeText, sourceCountText, sourceTimeText, type PredictionSection } from "../predictionView";
import { twoDigits } from "../twoDigits";

/** The summary with its "---" kept whole, which a narrow line would otherwise break between the strokes. */
function SummaryText({ summary }: { summary: string }) {
  const [flat, special] = summary.split(" --- ");
  if (special === undefined) return <>{summary}</>;
  return (
    <>
      {flat} <span class="prediction-detail-separator">---</span> {special}
    </>
  );
}

function SourceRecord({ record, onView, onChoose }: { record: Record; onView: () => void; onChoose?: () => void }) {
  const when = sourceTimeText(record);
  return (
    <li class="prediction-source">
      <div class="prediction-source-meta">
        <span class="prediction-source-shu">{twoDigits(record.shu)}</span>
        {when && <span class="prediction-source-time">{when}</span>}
      </div>
      <p class="prediction-source-content">{record.content}</p>
      <div class="prediction-source-actions">
        {onChoose && (
          <button type="button" class="button button-primary" onClick={onChoose}>
            确定
          </button>
        )}
        <button type="button" class="button" onClick={onView}>
          查看记录
        </button>
      </div>
    </li>
  );
}

function SectionBody(props: { section: PredictionSection; onChoose: (recordId: string | null) => void; onViewRecord: (id: string) => void }) {
  const { section, onChoose, onViewRecord } = props;
  if (section.sources.length === 0) return <p class="prediction-section-empty">这个号码还没有来源记录。</p>;
  if (section.chosen) {
    const chosen = section.chosen;
    return (
      <>
        <div class="prediction-chosen-bar">
          <span>已选这条描述</span>
          <button type="button" class="button" onClick={() => onChoose(null)}>
            重新选择
          </button>
        </div>
        <ul class="prediction-sources">
          <SourceRecord record={chosen} onView={() => onViewRecord(chosen.id)} />
        </ul>
      </>
    );
  }
  return (
    <ul class="prediction-sources">
      {section.sources.map((record) => (
        <SourceRecord key={record.id} record={record} onView={() => onViewRecord(record.id)} onChoose={() => onChoose(record.id)} />
      ))}
    </ul>
  );
}

/**
 * The detail level: the bar with "返回推算", "修改号码" and "删除", the header in
 * the kind's colour, and one section per number place with its supporting
 * records, where one record per place can be chosen.
 *
 * @example
 *   <PredictionDetail prediction={prediction} records={records} choices={choices} onBack={close} … />
 */
export function PredictionDetail(props: {
  prediction: Prediction;
  choices: PredictionChoices;
  records: readonly Record[];
  onBack: () => void;
  onEdit: () => void;
  onDelete: () => void;
  onChoicesChanged: () => void;
  onViewRecord: (id: string) => void;
}) {
  const { prediction, choices, records, onBack, onEdit, onDelete, onChoicesChanged, onViewRecord } = props;
  const [expanded, setExpanded] = useState<string | null>(null);
  const kind = lotteryKind(prediction.type);
  const choose = (slot: string, recordId: string | null) => {
    setPredictionChoice(prediction.id, slot, recordId);
    onChoicesChanged();
  };
  return (
    <section class="prediction-detail" style={{ "--kind-tint": kind.color }}>
      <div class="prediction-detail-bar">
        <button type="button" class="button prediction-back" onClick={onBack}>
          <svg viewBox="0 0 24 24" fill="none" stroke="currentColor" stroke-width="2" stroke-linecap="round" stroke-linejoin="round" aria-hidden="true">
            <path d="M15 5l-7 7 7 7" />
          </svg>
          返回推算
        </button>
        <span class="prediction-detail-actions">
          <button type="button" class="button" onClick={onEdit}>
            修改号码
          </button>
          <button type="button" class="button prediction-delete" onClick={onDelete}>
            删除
          </button>
        </span>
      </div>
      <header class="prediction-detail-head">
        <span class="prediction-detail-kind">{kind.label}</span>
        <h1 class="prediction-detail-summary">
          <SummaryText summary={predictionSummary(prediction)} />
        </h1>
        <span class="prediction-detail-time">{predictionTimeText(prediction.created_at, "full")}</span>
      </header>
      <ol class="prediction-sections">
        {predictionSections(prediction, records, choices).map((section) => {
          const open = expanded === section.slot;
          return (
            <li key={section.slot} class={section.chosen ? "prediction-section is-chosen" : "prediction-section"}>
              <button type="button" class="prediction-section-head" aria-expanded={open} onClick={() => setExpanded(open ? null : section.slot)}>
                <NumberBall value={section.number} kind={prediction.type} marked={section.chosen !== undefined} />
                <span class="prediction-section-role">{drawRole(section.role).label}</span>
                <span class="prediction-section-count">{sourceCountText(section.sources.length)}</span>
                <svg class="prediction-section-chevron" viewBox="0 0 24 24" fill="none" stroke="currentColor" stroke-width="2" aria-hidden="true">
                  <path d="M6 9l6 6 6-6" />
                </svg>
              </button>
              {open && (
                <div class="prediction-section-body">
                  <SectionBody section={section} onChoose={(recordId) => choose(section.slot, recordId)} onViewRecord={onViewRecord} />
                </div>
              )}
            </li>
          );
        })}
      </ol>
    </section>
  );
}
