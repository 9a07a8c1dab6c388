/**
 * The shared page parts on one page, wired to state as a page would wire them:
 * "?mode=components" of the harness. The tests drive it, and it doubles as the
 * gallery for screenshots in every theme and at phone and desktop widths.
 */
import { useState } from "preact/hooks";
import { drawRoles, lotteryKind, lotteryKinds, type DrawRole, type LotteryKindKey } from "../../../interface/lottery/kinds";
import { twoDigits } from "../../../interface/lottery/twoDigits";
import { DialogProvider, useDialog } from "../../../interface/shell/components/DialogProvider";
import { EmptyState } from "../../../interface/shell/components/EmptyState";
import { Field } from "../../../interface/shell/components/Field";
import { useFormOnScreen } from "../../../interface/shell/components/useFormsOnScreen";
import { HighlightedText } from "../../../interface/shell/components/HighlightedText";
import { KindChips, type KindChoice } from "../../../interface/shell/components/KindChips";
import { NumberBall } from "../../../interface/shell/components/NumberBall";
import { NumberBox } from "../../../interface/shell/components/NumberBox";
import { SegmentedControl } from "../../../interface/shell/components/SegmentedControl";
import { Sheet } from "../../../interface/shell/components/Sheet";
import { BackToTop } from "../../../interface/shell/frame/BackToTop";

/** Every onChange the parts reported, in order, for the tests to read. */
export const componentChanges: string[] = [];

function FormProbe({ name }: { name: string }) {
  useFormOnScreen();
  return <p class="probe-form">{`表单 ${name}`}</p>;
}

function SearchSheet({ onClose }: { onClose: () => void }) {
  const dialog = useDialog();
  const [kind, setKind] = useState<KindChoice>("all");
  const [role, setRole] = useState<"all" | DrawRole>("all");
  const [inner, setInner] = useState(false);
  return (
    <Sheet
      title="按号码查找"
      hint="先选类型，再选平/特，最后输入描述或数字；空格分隔多个关键字可叠加筛选"
      onClose={onClose}
      footer={
        <>
          <span>找到 3 条</span>
          <button type="button" class="button button-primary" onClick={onClose}>
            完成
          </button>
        </>
      }
    >
      <Field label="类型" group>
        {() => <KindChips label="类型" allLabel="全部" value={kind} onChange={setKind} />}
      </Field>
      <Field label="平 / 特" group>
        {() => (
          <SegmentedControl
            label="平码或特码"
            stretch
            value={role}
            onChange={setRole}
            options={[
              { value: "all", label: "全部", hint: "平码和特码" },
              ...drawRoles.map((entry) => ({ value: entry.key, label: entry.label, hint: entry.hint })),
            ]}
          />
        )}
      </Field>
      <Field label="关键字">{(control) => <input {...control} class="probe-input" data-autofocus />}</Field>
      <div class="probe-row">
        <button type="button" class="button" onClick={() => setInner(true)}>
          再开一层
        </button>
        <button type="button" class="button" onClick={() => void dialog.confirm("确定吗？").then((answer) => componentChanges.push(`confirm:${answer}`))}>
          问一下
        </button>
      </div>
      {inner && (
        <Sheet title="里层" onClose={() => setInner(false)}>
          <button type="button" class="button">
            里层按钮
          </button>
        </Sheet>
      )}
    </Sheet>
  );
}

function Gallery() {
  const [kind, setKind] = useState<LotteryKindKey>("hk");
  const [filter, setFilter] = useState<KindChoice>("all");
  const [role, setRole] = useState<DrawRole>("special");
  const [number, setNumber] = useState("7");
  const [open, setOpen] = useState<"sheet" | "drawer" | null>(null);
  const [forms, setForms] = useState({ compose: false, prediction: false });
  const [behind, setBehind] = useState(0);
  const entry = lotteryKind(kind);
  const max = role === "flat" ? entry.flatMax : entry.specialMax;
  const value = Number(number);
  const error = number !== "" && (value < 1 || value > max) ? `号码范围是 01–${twoDigits(max)}` : null;
  const record = (name: string) => (change: string) => componentChanges.push(`${name}:${change}`);

  return (
    <main class="probe">
      <h1>部件</h1>
      <section id="controls" class="probe-row">
        <button type="button" id="behind" class="button" onClick={() => setBehind((count) => count + 1)}>
          {`背后 ${behind}`}
        </button>
        <button type="button" class="button" onClick={() => setOpen("sheet")}>
          打开查找
        </button>
        <button type="button" class="button" onClick={() => setOpen("drawer")}>
          打开详情
        </button>
        <button type="button" class="button" onClick={() => setForms((now) => ({ ...now, compose: !now.compose }))}>
          切换记一条表单
        </button>
        <button type="button" class="button" onClick={() => setForms((now) => ({ ...now, prediction: !now.prediction }))}>
          切换推算表单
        </button>
      </section>
      <section id="balls" class="probe-row">
        {lotteryKinds.map((each) => (
          <NumberBall key={each.key} value={7} kind={each.key} />
        ))}
        <NumberBall value={16} kind="fc" marked />
        <NumberBall value={3} kind="dlt" size="small" marked />
        <NumberBall value={49} kind="aomen" size="large" />
        <NumberBall value={100} size="small" />
        <NumberBall value={5} marked label="术 05" />
      </section>

      <section id="compose" class="probe-card">
        <Field label="号码分类" group>
          {() => (
            <KindChips
              label="号码分类"
              value={kind}
              onChange={(next) => {
                record("kind")(next);
                setKind(next);
              }}
            />
          )}
        </Field>
        <Field label="平码 / 特码" group>
          {() => (
            <SegmentedControl
              label="平码或特码"
              value={role}
              onChange={(next) => {
                record("role")(next);
                setRole(next);
              }}
              options={drawRoles.map((each) => ({ value: each.key, label: each.label }))}
            />
          )}
        </Field>
        <Field
          label="号码"
          aside={`01 – ${twoDigits(max)}`}
          hint={`来源：${entry.label}${role === "flat" ? "平码" : "特码"} ${number === "" ? "—" : twoDigits(value)}`}
          error={error}
        >
          {(control) => (
            <NumberBox
              {...control}
              value={number}
              onChange={(next) => {
                record("number")(next);
                setNumber(next);
              }}
            />
          )}
        </Field>
      </section>

      <section id="filter" class="probe-card">
        <KindChips label="按号码分类筛选" allLabel="全部" value={filter} onChange={setFilter} counts={{ all: 12, aomen: 5, hk: 4, fc: 3 }} />
      </section>

      <section id="highlight" class="probe-card">
        <p>
          <HighlightedText text="飞来一只<b>鸟</b>，飞走了" query="飞走 鸟" />
        </p>
      </section>

      <section id="empty" class="probe-card">
        <EmptyState
          title="还没有记录"
          text="看到什么，随手记一条"
          action={
            <button type="button" class="button button-primary">
              记第一条
            </button>
          }
        />
      </section>

      {forms.compose && <FormProbe name="记一条" />}
      {forms.prediction && <FormProbe name="推算" />}
      <div class="probe-tall" />

      {open === "sheet" && <SearchSheet onClose={() => setOpen(null)} />}
      {open === "drawer" && (
        <Sheet title="记录详情" variant="drawer" onClose={() => setOpen(null)}>
          <div class="probe-row">
            <NumberBall value={7} kind="hk" size="large" marked />
            <p>香术 · 特码</p>
          </div>
          <p>两只白鹭从东边飞向西边的水塘。</p>
        </Sheet>
      )}
      <BackToTop />
    </main>
  );
}

/**
 * The gallery inside the dialog service, as the application root provides it.
 *
 * @example
 *   render(<ComponentsPage />, root);
 */
export function ComponentsPage() {
  return (
    <DialogProvider>
      <style>{`
        .probe { max-width: 760px; margin: 0 auto; padding: 20px 18px 120px; }
        .probe h1 { font-family: var(--font-serif); margin: 0 0 16px; }
        .probe-row { display: flex; flex-wrap: wrap; align-items: center; gap: 10px; margin: 12px 0; }
        .probe-card { margin: 16px 0; padding: 18px; border: 1px solid var(--line); border-radius: var(--r-lg); background: var(--surface); }
        .probe-input { min-height: var(--control-md); padding: 0 12px; border: 1px solid var(--line-2); border-radius: var(--r); background: var(--surface-2); color: var(--text); font: inherit; }
        .probe-tall { height: 1200px; }
      `}</style>
      <Gallery />
    </DialogProvider>
  );
}
