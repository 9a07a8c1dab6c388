import { useEffect, useRef, useState } from "preact/hooks";
import type { JSX } from "preact";
import { hostBridge } from "../../platform/hostBridge";
import { countLiveRecords } from "../../data/records";
import { knownGuas, knownSymbols } from "../../kb/lookups";
import { goBack, navigate } from "../../shell/navigation/navigator";
import { useDialog } from "../../shell/components/DialogProvider";
import { TopBar } from "../../shell/components/TopBar";
import { applyImport, predictionsNote, type ImportResult } from "../applyImport";
import type { ImportIssue, ImportReport } from "../exchangeFile";
import { pickImportFile, readImportFile } from "../fileAccess";
import { checkImportText } from "../importCheck";
import type { ImportMode } from "../importPlan";
import "./importWizard.css";

type Step = "pick" | "report" | "done";

interface WizardState {
  step: Step;
  fileName: string;
  report: ImportReport | null;
  mode: ImportMode;
  result: ImportResult | null;
  busy: boolean;
  /** The message of a failed import, shown on the report step. */
  failure: string | null;
}

const START: WizardState = { step: "pick", fileName: "", report: null, mode: "merge", result: null, busy: false, failure: null };
const STEPS: readonly [Step, string][] = [
  ["pick", "选文件"],
  ["report", "看报告"],
  ["done", "导入"],
];
/** How many issues of each list the report shows. */
const SHOWN_ISSUES = 8;

const messageOf = (error: unknown) => (error instanceof Error ? error.message : String(error));

const READ_FAILED = "读取文件失败：";

/** The alert text of a failed read; the host's own message already starts with the same words, which are not doubled. */
function readFailureText(error: unknown): string {
  const message = messageOf(error);
  return message.startsWith(READ_FAILED) ? message : READ_FAILED + message;
}

function StepIndicator({ step }: { step: Step }) {
  return (
    <ol class="import-steps">
      {STEPS.map(([name, caption], index) => (
        <li key={name} aria-current={name === step ? "step" : undefined}>
          <span class="import-step-number">{index + 1}</span>
          {caption}
        </li>
      ))}
    </ol>
  );
}

function StepTitle({ title, subtitle, takeFocus }: { title: string; subtitle?: string; takeFocus: boolean }) {
  const heading = useRef<HTMLHeadingElement>(null);
  // A new step takes the focus to its title, so that keyboard and screen reader users start there;
  // the wizard's first step leaves the focus where the page put it.
  useEffect(() => {
    if (takeFocus) heading.current?.focus();
  }, []);
  return (
    <div>
      <h2 ref={heading} class="import-step-title" tabIndex={-1}>
        {title}
      </h2>
      {subtitle !== undefined && <p class="import-subtitle">{subtitle}</p>}
    </div>
  );
}

function IssueList({ title, issues, errors }: { title: string; issues: ImportIssue[]; errors: boolean }) {
  const rest = issues.length - SHOWN_ISSUES;
  return (
    <section class={errors ? "import-issues is-errors" : "import-issues"}>
      <h3>{title}</h3>
      <ul>
        {issues.slice(0, SHOWN_ISSUES).map((issue, index) => (
          <li key={index}>
            <b>{issue.row === 0 ? "整个文件" : `第 ${issue.row} 条`}</b>
            {issue.message}
          </li>
        ))}
      </ul>
      {rest > 0 && <p class="import-issues-rest">{`还有 ${rest} 处，未全部列出`}</p>}
    </section>
  );
}

interface PickStepProps {
  onText: (name: string, text: string) => void;
  onFailure: (error: unknown) => void;
  /** False on the wizard's first render, true when the user came back to this step. */
  takeFocus: boolean;
}

function PickStep({ onText, onFailure, takeFocus }: PickStepProps) {
  const input = useRef<HTMLInputElement>(null);
  const [over, setOver] = useState(false);
  const readFile = (file: File) => file.text().then((text) => onText(file.name, text), onFailure);
  const choose = async () => {
    if (!hostBridge()) {
      input.current?.click();
      return;
    }
    try {
      const picked = await pickImportFile();
      if (picked) onText(picked.name, picked.text);
    } catch (error) {
      onFailure(error);
    }
  };
  const onChange = (event: JSX.TargetedEvent<HTMLInputElement>) => {
    const file = event.currentTarget.files?.[0];
    // Cleared so that choosing the same file again is noticed.
    event.currentTarget.value = "";
    if (file) void readFile(file);
  };
  const onDrop = (event: JSX.TargetedDragEvent<HTMLDivElement>) => {
    event.preventDefault();
    setOver(false);
    const file = event.dataTransfer?.files[0];
    if (file) void readFile(file);
  };
  return (
    <>
      <StepTitle title="导入记录" subtitle="从电脑上的 JSON 文件导入；格式见 docs/数据格式-v1.1.md" takeFocus={takeFocus} />
      <div
        class={over ? "import-drop is-over" : "import-drop"}
        onDragOver={(event) => {
          event.preventDefault();
          setOver(true);
        }}
        onDragLeave={() => setOver(false)}
        onDrop={onDrop}
      >
        <h3>选择文件</h3>
        <p>
          支持 .json（3000 条约 <span class="import-size">1–2 MB</span>）
        </p>
        <button type="button" class="button button-primary" onClick={() => void choose()}>
          选择 JSON 文件
        </button>
        <input ref={input} class="visually-hidden" type="file" accept="application/json,.json" tabIndex={-1} aria-hidden="true" onChange={onChange} />
      </div>
      <p class="import-note">
        导入前会先检查文件并给出报告：能用多少条、哪几条有问题、为什么。
        <br />
        合并按 id 更新并保留文件里没有的数据；全量覆盖会清空现有记录、推算和来源选择，需二次确认。
      </p>
    </>
  );
}

interface ReportStepProps {
  state: WizardState & { report: ImportReport };
  onMode: (mode: ImportMode) => void;
  onImport: () => void;
  onReset: () => void;
}

function ReportStep({ state, onMode, onImport, onReset }: ReportStepProps) {
  const { report, mode, busy, failure } = state;
  const predictionsPart = report.predictions.length > 0 ? `、${report.predictions.length} 组推算` : "";
  const nothingUsable = report.valid.length === 0 && report.predictions.length === 0;
  const choice = (value: ImportMode, caption: string, description: string) => (
    <label>
      <input type="radio" name="import-mode" value={value} checked={mode === value} disabled={busy} onChange={() => onMode(value)} />
      <strong>{caption}</strong>
      <span>{description}</span>
    </label>
  );
  return (
    <>
      <StepTitle title="检查结果" subtitle={state.fileName} takeFocus />
      <p class="import-summary">{report.summary}</p>
      {report.errors.length > 0 && <IssueList title={`不能导入的（${report.errors.length}）`} issues={report.errors} errors />}
      {report.warnings.length > 0 && <IssueList title={`提示（${report.warnings.length}）`} issues={report.warnings} errors={false} />}
      <fieldset class="import-mode">
        <legend>导入方式</legend>
        {choice("merge", "合并", "保留现有记录；同一条会更新，新的会新增，你的其它记录不受影响")}
        {choice("replace", "全量覆盖", "先清空现有记录、推算和来源选择，再导入这份文件（不可恢复）")}
      </fieldset>
      {failure !== null && (
        <p class="import-failure" role="alert">
          {failure}
        </p>
      )}
      <div class="import-actions">
        <button type="button" class="button button-primary" disabled={busy || nothingUsable} onClick={onImport}>
          {busy ? "正在导入…" : `导入 ${report.valid.length} 条记录${predictionsPart}`}
        </button>
        <button type="button" class="button" disabled={busy} onClick={onReset}>
          换一个文件
        </button>
      </div>
    </>
  );
}

function DoneStep({ result, onRecords, onAgain }: { result: ImportResult; onRecords: () => void; onAgain: () => void }) {
  const { plan, tagsCreated } = result;
  const predictions = predictionsNote(result);
  return (
    <>
      <StepTitle title="导入完成" takeFocus />
      <p class="import-summary">{plan.summary}</p>
      {predictions !== null && <p class="import-note">{predictions}</p>}
      {tagsCreated > 0 && <p class="import-note">{`新建标签 ${tagsCreated} 个。`}</p>}
      <p class="import-note">已删除的记录（墓碑）也一起导入了，避免旧备份把它们复活。</p>
      <div class="import-actions">
        <button type="button" class="button button-primary" onClick={onRecords}>
          看记录
        </button>
        <button type="button" class="button" onClick={onAgain}>
          再导一份
        </button>
      </div>
    </>
  );
}

/**
 * The import wizard: choose a file, read its report, import it. The route `import`
 * shows it as a page; the desktop workspace passes `onClosed` (the back control) and
 * `onDone` ("看记录") to show it in an overlay, and `openedPath` for a file handed to
 * the program, which the wizard reads at once as if it had been chosen.
 *
 * @example
 *   <ImportWizard onClosed={closeOverlay} onDone={reloadRecords} />
 */
export function ImportWizard({ onClosed, onDone, openedPath }: { onClosed?: () => void; onDone?: () => void; openedPath?: string }) {
  const dialog = useDialog();
  const [state, setState] = useState<WizardState>(START);
  const mounted = useRef(true);
  // True until the first render is done: only later steps move the focus.
  const firstRender = useRef(true);
  useEffect(() => {
    firstRender.current = false;
    mounted.current = true;
    return () => {
      mounted.current = false;
    };
  }, []);
  const update = (change: (current: WizardState) => WizardState) => {
    if (mounted.current) setState(change);
  };

  const takeText = (fileName: string, text: string) => {
    const report = checkImportText(text, { knownSymbols, knownGuas });
    update(() => ({ ...START, step: "report", fileName, report }));
  };
  const readFailed = (error: unknown) => void dialog.alert(readFailureText(error));
  const reset = () => update(() => START);

  useEffect(() => {
    const host = hostBridge();
    if (openedPath === undefined || !host) return;
    readImportFile(host, openedPath).then((opened) => takeText(opened.name, opened.text), readFailed);
  }, [openedPath]);

  // Set from the first press until the import ends, so that a second press while the
  // confirmation is still being prepared starts nothing.
  const running = useRef(false);
  const runImport = async () => {
    const { report, mode } = state;
    if (!report || running.current) return;
    running.current = true;
    try {
      if (mode === "replace") {
        const count = await countLiveRecords();
        const message = `将清空现有 ${count} 条记录、推算和来源选择，且不可恢复。确定全量覆盖？`;
        if (!(await dialog.confirm(message, { confirmLabel: "全量覆盖", danger: true }))) return;
      }
      update((current) => ({ ...current, busy: true, failure: null }));
      const result = await applyImport(report, mode);
      update((current) => ({ ...current, step: "done", result, busy: false }));
    } catch (error) {
      // A storage failure leaves the report on screen with its message; the user may try again.
      update((current) => ({ ...current, busy: false, failure: `导入失败：${messageOf(error)}` }));
    } finally {
      running.current = false;
    }
  };

  const { step, report, result } = state;
  return (
    <div class="import-wizard">
      <TopBar title="导入" onBack={() => (onClosed ? onClosed() : goBack())} />
      <StepIndicator step={step} />
      {step === "pick" && <PickStep onText={takeText} onFailure={readFailed} takeFocus={!firstRender.current} />}
      {step === "report" && report && (
        <ReportStep
          state={{ ...state, report }}
          onMode={(mode) => update((current) => ({ ...current, mode }))}
          onImport={() => void runImport()}
          onReset={reset}
        />
      )}
      {step === "done" && result && <DoneStep result={result} onRecords={() => (onDone ? onDone() : navigate({ name: "list" }))} onAgain={reset} />}
    </div>
  );
}
