import { useEffect, useRef, useState } from "preact/hooks";
import { listLiveRecords } from "../../data/records";
import { useDialog } from "../../shell/components/DialogProvider";
import { useRecordsQuery } from "../../shell/components/useAsync";
import { navigate } from "../../shell/navigation/navigator";
import type { Prediction } from "../prediction";
import { predictionSummary } from "../predictionNumbers";
import { deletePrediction, listPredictions, readPredictionChoices } from "../predictionStore";
import type { PredictionFilter } from "../predictionView";
import { PredictionDetail } from "./PredictionDetail";
import { PredictionEntryForm } from "./PredictionEntryForm";
import { PredictionList } from "./PredictionList";
import { usePredictionLevels } from "./usePredictionLevels";
import "./PredictionsPage.css";

/** What the store holds now; read on open and again after every change. */
function readStore() {
  return { predictions: listPredictions(), choices: readPredictionChoices() };
}

/**
 * The 推算 page: the list of stored predictions, the detail of one with its
 * sources per number, and the entry form, one level shown at a time. The
 * desktop workspace passes its own way of opening a record.
 *
 * @example
 *   <PredictionsPage />
 *   <PredictionsPage openRecord={(id) => showDrawer(id)} />
 */
export function PredictionsPage({ openRecord }: { openRecord?: (id: string) => void }) {
  const [stored, setStored] = useState(readStore);
  const [filter, setFilter] = useState<PredictionFilter>("all");
  const records = useRecordsQuery(listLiveRecords);
  const { levels, open, close } = usePredictionLevels();
  const dialog = useDialog();
  const root = useRef<HTMLDivElement>(null);
  const refresh = () => setStored(readStore());

  const top = levels.at(-1);
  const find = (id: string | null) => (id === null ? null : (stored.predictions.find((prediction) => prediction.id === id) ?? null));
  const shownLevel = top?.name ?? "list";
  useEffect(() => {
    // A level opened further down the list starts at its own top.
    const element = root.current;
    if (element && element.getBoundingClientRect().top < 0) element.scrollIntoView({ block: "start" });
  }, [levels.length, shownLevel]);

  const viewRecord = (id: string) => (openRecord ? openRecord(id) : navigate({ name: "detail", id }));

  /** Asks, deletes and re-reads; answers whether the prediction was deleted. */
  const askDelete = async (prediction: Prediction) => {
    const confirmed = await dialog.confirm(`删除这组推算「${predictionSummary(prediction)}」？`, { confirmLabel: "删除", danger: true });
    if (!confirmed) return false;
    deletePrediction(prediction.id);
    refresh();
    return true;
  };

  let content;
  const detail = top?.name === "detail" ? find(top.id) : null;
  const editing = top?.name === "form" ? find(top.id) : null;
  if (top?.name === "form" && (top.id === null || editing)) {
    content = (
      <PredictionEntryForm
        key={`${levels.length} ${top.id}`}
        editing={editing}
        onDone={(saved) => {
          if (saved) refresh();
          close();
        }}
      />
    );
  } else if (detail) {
    content = (
      <PredictionDetail
        prediction={detail}
        choices={stored.choices}
        records={records.value ?? []}
        onBack={() => close()}
        onEdit={() => open({ name: "form", id: detail.id })}
        onDelete={() => void askDelete(detail).then((deleted) => deleted && close())}
        onChoicesChanged={refresh}
        onViewRecord={viewRecord}
      />
    );
  } else {
    // A level whose prediction is gone (reached again by going forward) shows the list.
    content = (
      <PredictionList
        predictions={stored.predictions}
        choices={stored.choices}
        filter={filter}
        onFilter={setFilter}
        onAdd={() => open({ name: "form", id: null })}
        onOpen={(prediction) => open({ name: "detail", id: prediction.id })}
        onEdit={(prediction) => open({ name: "form", id: prediction.id })}
        onDelete={(prediction) => void askDelete(prediction)}
      />
    );
  }
  return (
    <div class="predictions-page" ref={root}>
      {content}
    </div>
  );
}
