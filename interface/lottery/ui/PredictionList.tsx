import type { JSX } from "preact";
import { AppInfo } from "../../data/appInfo";
import { EmptyState } from "../../shell/components/EmptyState";
import { KindChips } from "../../shell/components/KindChips";
import { NumberBall } from "../../shell/components/NumberBall";
import { PageHeader } from "../../shell/components/PageHeader";
import { lotteryKind } from "../kinds";
import type { Prediction, PredictionChoices } from "../prediction";
import { filterPredictions, predictionCounts, predictionPlaces, predictionTimeText, type PredictionFilter } from "../predictionView";

/** The balls of a prediction, 平码, a separator, 特码; a place with a stored choice is marked. */
export function PredictionBalls({ prediction, choices }: { prediction: Prediction; choices: PredictionChoices }) {
  const places = predictionPlaces(prediction, choices);
  const balls = (role: "flat" | "special") =>
    places
      .filter((place) => place.role === role)
      .map((place) => <NumberBall key={place.slot} value={place.number} kind={prediction.type} size="small" marked={place.choice !== undefined} />);
  return (
    <span class="prediction-balls">
      {balls("flat")}
      <span class="prediction-balls-separator" aria-hidden="true" />
      {balls("special")}
    </span>
  );
}

function PredictionRow(props: { prediction: Prediction; choices: PredictionChoices; onOpen: () => void; onEdit: () => void; onDelete: () => void }) {
  const { prediction, choices, onOpen, onEdit, onDelete } = props;
  const kind = lotteryKind(prediction.type);
  const onKeyDown = (event: JSX.TargetedKeyboardEvent<HTMLElement>) => {
    if (event.target !== event.currentTarget || (event.key !== "Enter" && event.key !== " ")) return;
    event.preventDefault();
    onOpen();
  };
  // The actions sit inside the row but do their own thing, not open the detail.
  const own = (action: () => void) => (event: JSX.TargetedMouseEvent<HTMLButtonElement>) => {
    event.stopPropagation();
    action();
  };
  return (
    <li class="prediction-row" style={{ "--kind-tint": kind.color }} tabIndex={0} onClick={onOpen} onKeyDown={onKeyDown}>
      <span class="prediction-row-kind">{kind.label}</span>
      <PredictionBalls prediction={prediction} choices={choices} />
      <span class="prediction-row-time">{predictionTimeText(prediction.created_at, "short")}</span>
      <span class="prediction-row-actions">
        <button type="button" class="button prediction-row-action" aria-label="编辑这组推算" onClick={own(onEdit)}>
          编辑
        </button>
        <button type="button" class="button prediction-row-action is-danger" aria-label="删除这组推算" onClick={own(onDelete)}>
          删除
        </button>
      </span>
    </li>
  );
}

/**
 * The list level: the page head with "新增推算", the kind filter with counts,
 * and one row per prediction of the chosen kind, newest first.
 *
 * @example
 *   <PredictionList predictions={predictions} choices={choices} filter="all" onFilter={setFilter} … />
 */
export function PredictionList(props: {
  predictions: readonly Prediction[];
  choices: PredictionChoices;
  filter: PredictionFilter;
  onFilter: (filter: PredictionFilter) => void;
  onAdd: () => void;
  onOpen: (prediction: Prediction) => void;
  onEdit: (prediction: Prediction) => void;
  onDelete: (prediction: Prediction) => void;
}) {
  const { predictions, choices, filter, onFilter, onAdd, onOpen, onEdit, onDelete } = props;
  const shown = filterPredictions(predictions, filter);
  return (
    <>
      <PageHeader
        kicker={`${AppInfo.name} · 推算`}
        title="推算"
        count={`${shown.length} 组`}
        description="把推算出的一组号码存下来；以后按类型回看，逐个号码找来源。"
        action={
          <button type="button" class="button button-primary" onClick={onAdd}>
            新增推算
          </button>
        }
      />
      <KindChips label="按类型筛选推算" allLabel="全部" allDot={false} value={filter} onChange={onFilter} counts={predictionCounts(predictions)} />
      {shown.length === 0 ? (
        <EmptyState title="还没有推算记录" text="选一个类型，录一组号码存下来。" />
      ) : (
        <ul class="prediction-rows">
          {shown.map((prediction) => (
            <PredictionRow
              key={prediction.id}
              prediction={prediction}
              choices={choices}
              onOpen={() => onOpen(prediction)}
              onEdit={() => onEdit(prediction)}
              onDelete={() => onDelete(prediction)}
            />
          ))}
        </ul>
      )}
    </>
  );
}
