import type { JSX } from "preact";
import { useEffect, useLayoutEffect, useRef, useState } from "preact/hooks";
import { getLiveRecord, saveRecord } from "../../../data/records";
import { todayText } from "../../../data/time";
import { TrigramRing } from "../../../kb/ui/TrigramRing";
import { drawRoles, type DrawRole, type LotteryKindKey } from "../../../lottery/kinds";
import { twoDigits } from "../../../lottery/twoDigits";
import {
  chooseKind,
  chooseRole,
  descriptionLength,
  editComposeForm,
  hasUnsavedChanges,
  loadingComposeForm,
  newComposeForm,
  numberMax,
  saveDecision,
  savedComposeForm,
  sourceHint,
  type ComposeState,
} from "./composeForm";
import { useDialog } from "../../components/DialogProvider";
import { Field } from "../../components/Field";
import { useFormOnScreen } from "../../components/useFormsOnScreen";
import { KindChips } from "../../components/KindChips";
import { NumberBox } from "../../components/NumberBox";
import { SegmentedControl } from "../../components/SegmentedControl";
import { TopBar } from "../../components/TopBar";
import { goBack, navigate, setLeaveGuard } from "../../navigation/navigator";
import type { ComposePreset } from "../../navigation/routes";
import "./ComposePage.css";

const roleOptions = drawRoles.map((role) => ({ value: role.key, label: role.label }));
const precisionOptions = [
  { value: "day", label: "到日" },
  { value: "minute", label: "到分" },
] as const;

/**
 * The compose page: a new record (with an optional preset) or, with `id`, the
 * record to edit. With `cancelled` and `saved` the page calls them instead of
 * navigating (the desktop workspace shows it as an overlay).
 *
 * @example
 *   <ComposePage preset={{ type: "hk", role: "special", number: 7 }} />
 *   <ComposePage id={record.id} cancelled={close} saved={(id) => openDrawer(id)} />
 */
export function ComposePage(props: { id?: string; preset?: ComposePreset; cancelled?: () => void; saved?: (id: string) => void; closeRequest?: number }) {
  const { id, preset, cancelled, saved, closeRequest = 0 } = props;
  const editing = id !== undefined;
  const dialog = useDialog();
  const [form, setForm] = useState<ComposeState>(() => (editing ? loadingComposeForm(todayText()) : newComposeForm(preset ?? {}, todayText())));
  // The leave guard and the save run outside a render, so they read the form through a ref.
  const latest = useRef(form);
  latest.current = form;
  const description = useRef<HTMLTextAreaElement>(null);

  const update = (change: (state: ComposeState) => ComposeState) => {
    setForm((state) => {
      const next = change(state);
      latest.current = next;
      return next;
    });
  };

  useEffect(() => {
    if (id === undefined) return;
    let current = true;
    getLiveRecord(id).then(
      (record) => current && update(() => editComposeForm(record, todayText())),
      (error: unknown) => current && update(() => ({ ...editComposeForm(null, todayText()), error: messageOf(error) })),
    );
    return () => {
      current = false;
    };
  }, [id]);

  useFormOnScreen(form.loaded);
  useEffect(() => {
    if (form.loaded && !editing) description.current?.focus();
  }, [form.loaded]);

  /** Saves the form; answers whether it was stored. */
  const store = async (): Promise<string | null> => {
    const state = latest.current;
    if (state.saving) return null;
    const decision = saveDecision(state);
    if (!decision.ok) {
      update((before) => ({ ...before, error: decision.error }));
      return null;
    }
    update((before) => ({ ...before, error: null, saving: true }));
    try {
      const result = await saveRecord(decision.input, id);
      if (!result.ok) {
        update((before) => ({ ...before, saving: false, error: result.error }));
        return null;
      }
      update(savedComposeForm);
      return result.row.id;
    } catch (error) {
      update((before) => ({ ...before, saving: false, error: messageOf(error) }));
      return null;
    }
  };

  const saveAndShow = async () => {
    const savedId = await store();
    if (savedId === null) return;
    if (saved) saved(savedId);
    else if (editing) goBack({ name: "detail", id });
    else navigate({ name: "detail", id: savedId }, { replace: true });
  };

  const dirty = hasUnsavedChanges(form);
  // Set as the change is rendered, not after the next paint: a click right after typing must find the guard.
  useLayoutEffect(() => {
    if (!dirty) return;
    // The frame leaves once this answers true; it does its own navigation, so the save here only stores.
    // Only "不保存" leaves without saving: Escape or the backdrop keeps the form and stays, as typed text must not go on one key.
    setLeaveGuard(async () => {
      const answer = await dialog.decide("还有未保存的修改，是否保存？", { confirmLabel: "保存并离开", cancelLabel: "不保存", flat: true });
      if (answer === "dismissed") return false;
      return answer === "main" ? (await store()) !== null : true;
    });
    return () => setLeaveGuard(null);
  }, [dirty]);

  const cancel = async () => {
    if (hasUnsavedChanges(latest.current)) {
      const discard = await dialog.confirm("放弃未保存的修改？", { confirmLabel: "放弃", cancelLabel: "继续编辑", flat: true });
      if (!discard) return;
    }
    // Leaving on purpose: the guard must not ask again on the way out.
    setLeaveGuard(null);
    if (cancelled) cancelled();
    else goBack(editing ? { name: "detail", id } : undefined);
  };

  // An overlay around the page asks it to close by counting up: the page's own "取消" flow decides.
  useEffect(() => {
    if (closeRequest > 0) void cancel();
  }, [closeRequest]);

  const onSubmit = (event: JSX.TargetedEvent<HTMLFormElement>) => {
    event.preventDefault();
    void saveAndShow();
  };

  // Enter that ends an input method's composition must not submit the form.
  const onKeyDown = (event: JSX.TargetedKeyboardEvent<HTMLFormElement>) => {
    if (event.key === "Enter" && (event.isComposing || event.keyCode === 229)) event.preventDefault();
  };

  if (!form.loaded) return null;

  const max = twoDigits(numberMax(form.kind, form.role));
  const length = descriptionLength(form.description);
  return (
    <div class="compose-page">
      <TopBar title={editing ? "编辑" : "记一条"} onBack={() => void cancel()} />
      <form class="compose-form" onSubmit={onSubmit} onKeyDown={onKeyDown} noValidate>
        <Field label="描述" aside={<span class={length > 500 ? "compose-counter is-over" : "compose-counter"}>{`${length} / 500`}</span>}>
          {(control) => (
            <textarea
              {...control}
              ref={description}
              class="compose-description"
              rows={4}
              placeholder="看到什么、听到什么，一两行就够"
              value={form.description}
              onInput={(event) => {
                const text = event.currentTarget.value;
                update((state) => ({ ...state, description: text }));
              }}
            />
          )}
        </Field>
        <Field label="号码分类" group>
          {() => <KindChips label="号码分类" value={form.kind} onChange={(kind: LotteryKindKey) => update((state) => chooseKind(state, kind))} />}
        </Field>
        <Field label="平码 / 特码" group>
          {() => (
            <SegmentedControl
              label="平码或特码"
              options={roleOptions}
              value={form.role}
              onChange={(role: DrawRole) => update((state) => chooseRole(state, role))}
            />
          )}
        </Field>
        <div class="compose-number">
          <Field label="号码" aside={`01 – ${max}`} hint={sourceHint(form)}>
            {(control) => (
              <div class="compose-number-row">
                <NumberBox {...control} value={form.number} onChange={(number) => update((state) => ({ ...state, number }))} />
                <TrigramRing size={72}>
                  <span class="compose-ring-centre">数</span>
                </TrigramRing>
              </div>
            )}
          </Field>
        </div>
        <TimeFields form={form} update={update} />
        {form.error && (
          <p class="compose-error" role="alert">
            {form.error}
          </p>
        )}
        <div class="compose-footer">
          <button type="button" class="button" onClick={() => void cancel()}>
            取消
          </button>
          <button type="submit" class="button button-primary" disabled={form.saving}>
            保存
          </button>
        </div>
      </form>
    </div>
  );
}

/** The switch "记录时间" and, when it is on, the date, the precision and, to the minute, the time. */
function TimeFields({ form, update }: { form: ComposeState; update: (change: (state: ComposeState) => ComposeState) => void }) {
  return (
    <div class="compose-time">
      <label class="compose-switch">
        <span>记录时间</span>
        <input
          type="checkbox"
          role="switch"
          checked={form.timeOn}
          onChange={(event) => {
            const timeOn = event.currentTarget.checked;
            update((state) => ({ ...state, timeOn }));
          }}
        />
        <span class="compose-switch-track" aria-hidden="true" />
      </label>
      {form.timeOn && (
        <div class="compose-time-row">
          <label class="compose-time-field">
            <span>日期</span>
            <input
              type="date"
              value={form.date}
              onInput={(event) => {
                const date = event.currentTarget.value;
                update((state) => ({ ...state, date }));
              }}
            />
          </label>
          <div class="compose-time-field">
            <span aria-hidden="true">精度</span>
            <SegmentedControl
              label="精度"
              options={precisionOptions}
              value={form.precision}
              onChange={(precision) => update((state) => ({ ...state, precision }))}
            />
          </div>
          {form.precision === "minute" && (
            <label class="compose-time-field">
              <span>时间</span>
              <input
                type="time"
                value={form.time}
                onInput={(event) => {
                  const time = event.currentTarget.value;
                  update((state) => ({ ...state, time }));
                }}
              />
            </label>
          )}
        </div>
      )}
    </div>
  );
}

function messageOf(error: unknown): string {
  return error instanceof Error ? error.message : String(error);
}
