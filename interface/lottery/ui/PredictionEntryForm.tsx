import { useState } from "preact/hooks";
import { Field } from "../../shell/components/Field";
import { useFormOnScreen } from "../../shell/components/useFormsOnScreen";
import { KindChips } from "../../shell/components/KindChips";
import { NumberBox } from "../../shell/components/NumberBox";
import { TopBar } from "../../shell/components/TopBar";
import type { DrawRole } from "../kinds";
import type { Prediction } from "../prediction";
import { boxCountHint, editPredictionForm, newPredictionForm, numberBoxLabel, submitPredictionForm, typeIntoBox } from "../predictionForm";
import { createPrediction, updatePrediction } from "../predictionStore";

const store = { createPrediction, updatePrediction };

/**
 * The form level: a new prediction, or the numbers of `editing` (its kind fixed).
 * `onDone(true)` after a save, `onDone(false)` on "取消".
 *
 * @example
 *   <PredictionEntryForm editing={null} onDone={(saved) => close()} />
 */
export function PredictionEntryForm({ editing, onDone }: { editing: Prediction | null; onDone: (saved: boolean) => void }) {
  const [form, setForm] = useState(() => (editing ? editPredictionForm(editing) : newPredictionForm()));
  useFormOnScreen();

  const boxes = (role: DrawRole) => (
    <div class="prediction-boxes">
      {form[role].map((text, index) => (
        <NumberBox
          key={`${form.kind} ${role} ${index}`}
          aria-label={numberBoxLabel(role, index)}
          placeholder="01"
          maxLength={2}
          value={text}
          onChange={(next) => setForm((before) => typeIntoBox(before, role, index, next))}
        />
      ))}
    </div>
  );

  const submit = (event: Event) => {
    event.preventDefault();
    const result = submitPredictionForm(form, editing, store);
    if (result.ok) onDone(true);
    else setForm((before) => ({ ...before, error: result.error }));
  };

  return (
    <form class="prediction-form" onSubmit={submit} noValidate>
      <TopBar title={editing ? "修改推算" : "新增推算"} onBack={() => onDone(false)} />
      <Field label="类型" group hint={boxCountHint(form.kind)}>
        {() => <KindChips label="推算类型" value={form.kind} disabled={editing !== null} onChange={(kind) => setForm(newPredictionForm(kind))} />}
      </Field>
      <Field label="平码" group>
        {() => boxes("flat")}
      </Field>
      <Field label="特码" group error={form.error}>
        {() => boxes("special")}
      </Field>
      <div class="prediction-form-buttons">
        <button type="button" class="button" onClick={() => onDone(false)}>
          取消
        </button>
        <button type="submit" class="button button-primary">
          确定
        </button>
      </div>
    </form>
  );
}
