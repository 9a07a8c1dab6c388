// The editor page's state and what each of its actions does: signing in, the file list,
// opening with the lock or read-only, the heartbeat, saving, and the file actions.
// The page renders this state and forwards its events; it owns no logic of its own.

import { ApiError, type EditorApi, type EditorFile } from "./api";
import { fileNameRuleMessage, isFileName, suggestImportName, suggestNewFileName } from "./fileName";
import { displayNameOf, fitHolder, holderName, randomHex12 } from "./holder";
import { appendRecord, checkDraft, newRecordId, tombstoneRecord, updateRecord, type RecordDraft } from "./recordForm";
import { deriveRows, type DerivedRows } from "./rows";

export const heartbeatMs = 120_000;
export const conflictMessage = "文件已被别人改过，请刷新后再改";

export type Status = "未连接" | "未登录" | "已连接" | "已连接 · 可编辑" | "只读 · 他人在编辑" | "已保存";

export interface EditorState {
  view: "starting" | "signin" | "workspace";
  status: Status;
  signInError: string;
  displayName: string;
  holder: string;
  files: EditorFile[];
  fileName: string | null;
  readOnly: boolean;
  opening: boolean;
  derived: DerivedRows;
  query: string;
  page: number;
  /** The document index of the open row. */
  openRow: number | null;
}

/** The page's Web Storage, under the "pinglu.*" keys. */
export interface EditorStore {
  get(key: EditorKey): string | null;
  set(key: EditorKey, value: string): void;
  remove(key: EditorKey): void;
}
export type EditorKey = "pinglu.token" | "pinglu.editor" | "pinglu.holder" | "pinglu.lastFile";

/** The page's own modal dialogs. */
export interface Ask {
  prompt(title: string, message: string, value: string): Promise<string | null>;
  confirm(title: string, message: string, danger: boolean): Promise<boolean>;
}

export interface SessionPorts {
  api: EditorApi;
  store: EditorStore;
  ask: Ask;
  notify(text: string, warning: boolean): void;
  heartbeatMs?: number;
  now?: () => Date;
  random?: () => string;
}

export interface Download {
  name: string;
  text: string;
}

type Json = Record<string, unknown>;

const noRows: DerivedRows = { rows: [], deleted: 0, invalid: 0 };

function messageOf(error: unknown): string {
  return error instanceof Error ? error.message : String(error);
}

function statusOf(error: unknown): number {
  return error instanceof ApiError ? error.status : 0;
}

/**
 * A file entry as the list shows it.
 * @example describeFile({ name: "a", records: 3, updated_at: "2026-10-24T08:30:00.000Z", lock: { holder: "小林#3fa2" } }, "阿青#0001")
 *   → { count: "3 条", time: "10-24 08:30", lockedBy: "小林 编辑中" }
 */
export function describeFile(file: EditorFile, holder: string): { count: string; time: string; lockedBy: string } {
  const other = file.lock && file.lock.holder !== holder ? file.lock.holder : null;
  return {
    count: `${file.records} 条`,
    time: file.updated_at.slice(5, 16).replace("T", " "),
    lockedBy: other === null ? "" : `${holderName(other)} 编辑中`,
  };
}

export class EditorSession {
  state: EditorState;
  private document: Json | null = null;
  private etag = "";
  private heartbeat: ReturnType<typeof setInterval> | null = null;
  private readonly listeners = new Set<(state: EditorState) => void>();
  private readonly api: EditorApi;
  private readonly store: EditorStore;
  private readonly ask: Ask;
  private readonly notify: (text: string, warning: boolean) => void;
  private readonly heartbeatMs: number;
  private readonly now: () => Date;
  private readonly random: () => string;

  constructor(ports: SessionPorts) {
    this.api = ports.api;
    this.store = ports.store;
    this.ask = ports.ask;
    this.notify = ports.notify;
    this.heartbeatMs = ports.heartbeatMs ?? heartbeatMs;
    this.now = ports.now ?? (() => new Date());
    this.random = ports.random ?? randomHex12;
    this.state = {
      view: "starting",
      status: "未连接",
      signInError: "",
      displayName: this.store.get("pinglu.editor") ?? "",
      holder: this.store.get("pinglu.holder") ?? "",
      files: [],
      fileName: null,
      readOnly: true,
      opening: false,
      derived: noRows,
      query: "",
      page: 1,
      openRow: null,
    };
  }

  subscribe(listener: (state: EditorState) => void): () => void {
    this.listeners.add(listener);
    return () => this.listeners.delete(listener);
  }

  private update(patch: Partial<EditorState>): void {
    this.state = { ...this.state, ...patch };
    for (const listener of this.listeners) listener(this.state);
  }

  /** The open document as it would be exported. */
  get openDocument(): Json | null {
    return this.document;
  }

  // ---- signing in

  async start(): Promise<void> {
    const token = this.store.get("pinglu.token");
    if (!token) {
      this.update({ view: "signin", status: "未登录" });
      return;
    }
    this.api.token = token;
    this.api.holder = this.state.holder;
    let files: EditorFile[];
    try {
      files = await this.api.listFiles();
    } catch (error) {
      this.api.token = "";
      const signInError = statusOf(error) === 401 ? "口令失效，请重新输入" : `连不上服务器：${messageOf(error)}`;
      this.update({ view: "signin", status: "未登录", signInError });
      return;
    }
    this.enterWorkspace(displayNameOf(this.state.displayName), files);
    const last = this.store.get("pinglu.lastFile");
    if (last && files.some((file) => file.name === last)) await this.openFile(last);
  }

  async signIn(rawToken: string, rawName: string): Promise<void> {
    const token = rawToken.trim();
    if (token === "") {
      this.update({ signInError: "请先输入口令" });
      return;
    }
    const name = displayNameOf(rawName);
    this.api.token = token;
    let files: EditorFile[];
    try {
      files = await this.api.listFiles();
    } catch (error) {
      this.api.token = "";
      this.update({ signInError: statusOf(error) === 401 ? "口令不对" : messageOf(error) });
      return;
    }
    this.store.set("pinglu.token", token);
    this.store.set("pinglu.editor", name);
    this.enterWorkspace(name, files);
  }

  private enterWorkspace(name: string, files: EditorFile[]): void {
    const holder = fitHolder(this.store.get("pinglu.holder"), name, this.random);
    this.store.set("pinglu.holder", holder);
    this.api.holder = holder;
    this.update({ view: "workspace", status: "已连接", signInError: "", displayName: name, holder });
    this.showFiles(files);
  }

  // ---- the file list

  private showFiles(files: EditorFile[]): void {
    const last = this.store.get("pinglu.lastFile");
    if (last && !files.some((file) => file.name === last)) this.store.remove("pinglu.lastFile");
    this.update({ files });
  }

  async reloadFiles(): Promise<void> {
    try {
      this.showFiles(await this.api.listFiles());
    } catch (error) {
      this.notify(messageOf(error), true);
    }
  }

  // ---- opening, the heartbeat and closing

  async openFile(name: string): Promise<void> {
    if (this.state.opening || name === this.state.fileName) return;
    this.update({ opening: true });
    try {
      if (this.state.fileName) await this.api.releaseLock(this.state.fileName).catch(() => {});
      const opened = await this.api.readFile(name);
      let readOnly = false;
      if (opened.lock && opened.lock.holder !== this.state.holder) {
        readOnly = true;
        this.notify(`「${holderName(opened.lock.holder)}」正在编辑这份文件，你暂时只读`, true);
      } else {
        try {
          await this.api.takeLock(name);
        } catch (error) {
          if (statusOf(error) !== 409) throw error;
          readOnly = true;
          this.notify("这份文件正在被别人编辑，你暂时只读", true);
        }
      }
      this.document = opened.content;
      this.etag = opened.etag;
      this.store.set("pinglu.lastFile", name);
      this.startHeartbeat();
      this.update({
        fileName: name,
        readOnly,
        derived: deriveRows(this.document),
        query: "",
        page: 1,
        openRow: null,
        status: readOnly ? "只读 · 他人在编辑" : "已连接 · 可编辑",
      });
    } catch (error) {
      this.notify(messageOf(error), true);
    } finally {
      this.update({ opening: false });
    }
    await this.reloadFiles();
  }

  private startHeartbeat(): void {
    this.stopHeartbeat();
    this.heartbeat = setInterval(() => void this.beat(), this.heartbeatMs);
  }

  private stopHeartbeat(): void {
    if (this.heartbeat !== null) clearInterval(this.heartbeat);
    this.heartbeat = null;
  }

  /** One renewal of the lock: only a success or a 409 changes anything. */
  async beat(): Promise<void> {
    const name = this.state.fileName;
    if (!name) return;
    try {
      await this.api.takeLock(name);
    } catch (error) {
      if (statusOf(error) !== 409 || name !== this.state.fileName) return;
      if (!this.state.readOnly) this.notify("这份文件正在被别人编辑，你暂时只读", true);
      this.update({ readOnly: true, status: "只读 · 他人在编辑" });
      return;
    }
    if (name !== this.state.fileName || !this.state.readOnly) return;
    // The other holder may have saved meanwhile: edit their version, not the one read before.
    try {
      const opened = await this.api.readFile(name);
      this.document = opened.content;
      this.etag = opened.etag;
    } catch {
      // The copy read before stays; a save against it is refused as stale and says so.
    }
    this.update({ readOnly: false, status: "已连接 · 可编辑", derived: deriveRows(this.document) });
    this.notify("对方已离开，你可以编辑了", false);
  }

  private closeFile(): void {
    this.store.remove("pinglu.lastFile");
    this.document = null;
    this.etag = "";
    this.stopHeartbeat();
    this.update({ fileName: null, readOnly: true, derived: noRows, query: "", page: 1, openRow: null, status: "已连接" });
  }

  /** The page is being left: release the lock with a request that outlives it. */
  leave(): void {
    if (this.state.fileName) this.api.releaseLockOnLeave(this.state.fileName);
  }

  // ---- saving

  private async save(): Promise<void> {
    if (!this.state.fileName || !this.document) throw new Error("没有打开文件");
    this.etag = await this.api.saveFile(this.state.fileName, this.document, this.etag);
    this.update({ status: "已保存" });
    void this.reloadFiles();
  }

  /** Whether the record editor may open; a read-only page says why instead. */
  mayEdit(): boolean {
    if (!this.state.readOnly) return true;
    this.notify("这份文件正在被别人编辑，暂时只读", true);
    return false;
  }

  /** Saves the record editor's form (a new record when `index` is null); answers the form's error line, or null. */
  async saveRecord(draft: RecordDraft, index: number | null): Promise<string | null> {
    const checked = checkDraft(draft, this.state.readOnly);
    if (!checked.ok) return checked.error;
    if (!this.document) return "没有打开文件";
    const now = this.now().toISOString();
    if (index === null) appendRecord(this.document, checked.fields, now, newRecordId(this.random));
    else {
      const missing = updateRecord(this.document, index, checked.fields, now);
      if (missing) return missing;
    }
    try {
      await this.save();
    } catch (error) {
      return statusOf(error) === 409 ? conflictMessage : messageOf(error);
    }
    this.update({ derived: deriveRows(this.document) });
    this.notify("已保存", false);
    return null;
  }

  async deleteRecord(index: number): Promise<void> {
    if (this.state.readOnly || !this.document) return;
    const yes = await this.ask.confirm("删除记录", "删除后这条会留墓碑，其他设备同步后也会消失。确定删除？", true);
    if (!yes) return;
    const missing = tombstoneRecord(this.document, index, this.now().toISOString());
    if (missing) {
      this.notify(missing, true);
      return;
    }
    try {
      await this.save();
    } catch (error) {
      this.notify(messageOf(error), true);
      return;
    }
    this.update({ openRow: null, derived: deriveRows(this.document) });
    this.notify("已删除", false);
  }

  // ---- the file actions

  /** Asks for a file name; nothing on cancel or an empty answer, a warning for a name outside the rule. */
  private async askFileName(title: string, message: string, suggestion: string): Promise<string | null> {
    const name = await this.ask.prompt(title, message, suggestion);
    if (!name) return null;
    if (isFileName(name)) return name;
    this.notify(fileNameRuleMessage, true);
    return null;
  }

  async newFile(): Promise<void> {
    const name = await this.askFileName("新建文件", "文件名（字母、数字、下划线、短横线，1–64 个字符）", suggestNewFileName(this.now()));
    if (!name) return;
    let created: string;
    try {
      created = await this.api.createFile(name);
    } catch (error) {
      this.notify(messageOf(error), true);
      return;
    }
    await this.reloadFiles();
    await this.openFile(created);
    this.notify(`已新建「${created}」`, false);
  }

  /** Imports a chosen file's text as a new server file. */
  async importFile(fileName: string, text: string): Promise<void> {
    let document: unknown;
    try {
      document = JSON.parse(text);
    } catch {
      document = null;
    }
    if (typeof document !== "object" || document === null || Array.isArray(document) || (document as Json).format !== "lanxi-kb") {
      this.notify("这不是澄川札记的导出文件", true);
      return;
    }
    const name = await this.askFileName("导入为新文件", "给这份数据起个文件名（字母、数字、下划线、短横线）", suggestImportName(fileName, this.now()));
    if (!name) return;
    let created: string;
    try {
      created = await this.api.createFile(name, document as Json);
    } catch (error) {
      this.notify(`导入失败：${messageOf(error)}`, true);
      return;
    }
    await this.openFile(created);
    this.notify(`已导入为「${created}」`, false);
  }

  /** The open document as a download: JSON indented by two spaces under "{name}.json". */
  exportFile(): Download | null {
    if (!this.state.fileName || !this.document) return null;
    return { name: `${this.state.fileName}.json`, text: JSON.stringify(this.document, null, 2) };
  }

  async deleteFile(): Promise<void> {
    const name = this.state.fileName;
    if (!name || this.state.readOnly) return;
    const yes = await this.ask.confirm("删除文件", `把「${name}」移到服务器回收站？回收站里的文件不再出现在列表。`, true);
    if (!yes) return;
    try {
      await this.api.deleteFile(name);
    } catch (error) {
      this.notify(messageOf(error), true);
      return;
    }
    this.notify("已删除", false);
    this.closeFile();
    await this.reloadFiles();
  }

  // ---- the list view

  setQuery(query: string): void {
    this.update({ query, page: 1, openRow: null });
  }

  setPage(page: number): void {
    this.update({ page, openRow: null });
  }

  toggleRow(index: number): void {
    this.update({ openRow: this.state.openRow === index ? null : index });
  }
}
