import { useEffect, useMemo, useRef, useState } from "preact/hooks";
import type { EditorApi } from "../api";
import { draftOf, type RecordDraft } from "../recordForm";
import type { Row } from "../rows";
import { describeFile, EditorSession, type EditorState, type EditorStore } from "../session";
import { AskDialog, type AskRequest } from "./AskDialog";
import { RecordEditor } from "./RecordEditor";
import { RecordList, shownCount } from "./RecordList";
import { SignIn } from "./SignIn";
import "./ViewerPage.css";

interface Notice {
  id: number;
  text: string;
  warning: boolean;
}

interface Editing {
  title: "编辑记录" | "新建记录";
  index: number | null;
  draft: RecordDraft;
}

const noticeMs = 2800;
const downloadReleaseMs = 1000;

function download(name: string, text: string): void {
  const url = URL.createObjectURL(new Blob([text], { type: "application/json" }));
  const link = document.createElement("a");
  link.href = url;
  link.download = name;
  link.click();
  setTimeout(() => URL.revokeObjectURL(url), downloadReleaseMs);
}

function chooseJsonFile(): Promise<File | null> {
  return new Promise((resolve) => {
    const input = document.createElement("input");
    input.type = "file";
    input.accept = "application/json,.json";
    input.addEventListener("change", () => resolve(input.files?.[0] ?? null));
    input.addEventListener("cancel", () => resolve(null));
    input.click();
  });
}

function FilePanel({ state, onOpen, onNew }: { state: EditorState; onOpen: (name: string) => void; onNew: () => void }) {
  return (
    <aside class="files" aria-label="文件">
      <div class="files-head">
        <h2>文件</h2>
        <button type="button" onClick={onNew}>
          新建
        </button>
      </div>
      {state.files.length === 0 ? (
        <p class="muted files-empty">还没有文件</p>
      ) : (
        <ul class="file-list">
          {state.files.map((file) => {
            const shown = describeFile(file, state.holder);
            return (
              <li key={file.name}>
                <button
                  type="button"
                  class={file.name === state.fileName ? "file current" : "file"}
                  aria-current={file.name === state.fileName}
                  onClick={() => onOpen(file.name)}
                >
                  <span class="file-name">{file.name}</span>
                  <span class="file-meta">
                    <span>{shown.count}</span>
                    <span>{shown.time}</span>
                  </span>
                  {shown.lockedBy && <span class="file-lock">{shown.lockedBy}</span>}
                </button>
              </li>
            );
          })}
        </ul>
      )}
    </aside>
  );
}

/** The online editor page: header, sign-in or workspace, footer, dialogs and notices. */
export function ViewerPage({ api, store, heartbeatMs }: { api: EditorApi; store: EditorStore; heartbeatMs?: number }) {
  const [notices, setNotices] = useState<Notice[]>([]);
  const [asking, setAsking] = useState<AskRequest | null>(null);
  const [editing, setEditing] = useState<Editing | null>(null);
  const nextNotice = useRef(0);

  const session = useMemo(() => {
    const notify = (text: string, warning: boolean) => {
      const id = nextNotice.current++;
      setNotices((current) => [...current, { id, text, warning }]);
      setTimeout(() => setNotices((current) => current.filter((notice) => notice.id !== id)), noticeMs);
    };
    const ask = (request: Omit<AskRequest, "answer">) =>
      new Promise<string | boolean | null>((resolve) =>
        setAsking({
          ...request,
          answer: (value) => {
            setAsking(null);
            resolve(value);
          },
        }),
      );
    return new EditorSession({
      api,
      store,
      notify,
      heartbeatMs,
      ask: {
        prompt: async (title, message, value) => {
          const answer = await ask({ title, message, value, danger: false });
          return typeof answer === "string" ? answer : null;
        },
        confirm: async (title, message, danger) => (await ask({ title, message, danger })) === true,
      },
    });
  }, [api, store, heartbeatMs]);

  const [state, setState] = useState(session.state);
  useEffect(() => {
    const unsubscribe = session.subscribe(setState);
    void session.start();
    const leave = () => session.leave();
    window.addEventListener("pagehide", leave);
    return () => {
      unsubscribe();
      window.removeEventListener("pagehide", leave);
    };
  }, [session]);

  const openEditor = (row: Row | null) => {
    if (!session.mayEdit()) return;
    setEditing({ title: row ? "编辑记录" : "新建记录", index: row ? row.index : null, draft: draftOf(row) });
  };

  const importJson = async () => {
    const file = await chooseJsonFile();
    if (file) await session.importFile(file.name, await file.text());
  };

  const exportJson = () => {
    const file = session.exportFile();
    if (file) download(file.name, file.text);
  };

  const warn = state.status === "只读 · 他人在编辑";
  const open = state.fileName !== null;
  const { rows, deleted, invalid } = state.derived;

  return (
    <div class="viewer">
      <header class="viewer-header">
        <h1>澄川札记</h1>
        <span class="tag">在线编辑</span>
        <span class={warn ? "status warn" : "status"} role="status">
          {state.status}
        </span>
      </header>

      {state.view === "signin" && <SignIn name={state.displayName} error={state.signInError} onSignIn={(token, name) => void session.signIn(token, name)} />}

      {state.view === "workspace" && (
        <div class="workspace">
          <main class="main-area">
            <div class="bar">
              <div class="bar-titles">
                <h2 class="bar-title">{open ? `共 ${shownCount(rows, state.query)} 条` : "未选择文件"}</h2>
                {open && (
                  <p class="bar-sub">
                    {state.fileName}
                    {deleted > 0 && ` · 已删除 ${deleted} 条`}
                    {invalid > 0 && ` · 跳过 ${invalid} 条无效数据`}
                  </p>
                )}
              </div>
              <div class="bar-buttons">
                <button type="button" class="primary" disabled={!open || state.readOnly} onClick={() => openEditor(null)}>
                  新建记录
                </button>
                <button type="button" onClick={() => void importJson()}>
                  导入 JSON
                </button>
                <button type="button" disabled={!open} onClick={exportJson}>
                  导出
                </button>
                <button type="button" class="danger" disabled={!open || state.readOnly} onClick={() => void session.deleteFile()}>
                  删除文件
                </button>
              </div>
            </div>
            {open ? (
              <>
                <input
                  class="field search"
                  type="search"
                  aria-label="搜索"
                  placeholder="搜索"
                  value={state.query}
                  onInput={(event) => session.setQuery(event.currentTarget.value)}
                />
                <RecordList
                  rows={rows}
                  query={state.query}
                  page={state.page}
                  openRow={state.openRow}
                  readOnly={state.readOnly}
                  onToggle={(index) => session.toggleRow(index)}
                  onPage={(page) => session.setPage(page)}
                  onEdit={(row) => openEditor(row)}
                  onDelete={(row) => void session.deleteRecord(row.index)}
                />
              </>
            ) : (
              <div class="empty">
                <p class="empty-title">还没有打开文件</p>
                <p class="muted">从右侧选一份，或者新建一份。</p>
                <button type="button" class="primary" onClick={() => void session.newFile()}>
                  新建文件
                </button>
              </div>
            )}
          </main>
          <FilePanel state={state} onOpen={(name) => void session.openFile(name)} onNew={() => void session.newFile()} />
        </div>
      )}

      <footer class="viewer-footer">
        <p>在线编辑 · 保存到服务器 · 同名文件同一时间只允许一个人修改</p>
        <p>澄川札记 · 编辑口令只存在本机浏览器，不随链接传播</p>
      </footer>

      {editing && (
        <RecordEditor
          title={editing.title}
          initial={editing.draft}
          onClose={() => setEditing(null)}
          onSave={async (draft) => {
            const problem = await session.saveRecord(draft, editing.index);
            if (!problem) setEditing(null);
            return problem;
          }}
        />
      )}
      {asking && <AskDialog key={asking.title + asking.message} request={asking} />}

      <div class="notices" aria-live="polite">
        {notices.map((notice) => (
          <p key={notice.id} class={notice.warning ? "notice warn" : "notice"}>
            {notice.text}
          </p>
        ))}
      </div>
    </div>
  );
}
