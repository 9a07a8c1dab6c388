export type DialogKind = "confirm" | "prompt" | "alert";

/**
 * How a dialog looks; every member is optional.
 *
 * @example
 *   const options: DialogOptions = { title: "删除", confirmLabel: "删除", danger: true };
 */
export interface DialogOptions {
  title?: string;
  confirmLabel?: string;
  cancelLabel?: string;
  danger?: boolean;
  flat?: boolean;
}

/** One question waiting for, or shown in, the dialog. */
export interface DialogRequest {
  readonly id: number;
  readonly kind: DialogKind;
  readonly message: string;
  readonly defaultValue: string;
  readonly options: DialogOptions;
  settled: boolean;
  readonly answer: (value: unknown) => void;
}

/**
 * The answer of a dialog closed without a button: Escape, or a press on the backdrop.
 * A confirm reads it as false and a prompt as null; `decide` tells it apart.
 */
export const DISMISSED: unique symbol = Symbol("dismissed");

/** How a confirm was closed: its main button, its cancel button, or neither (Escape, the backdrop). */
export type DialogDecision = "main" | "cancel" | "dismissed";

const DEFAULT_TITLES: { [kind in DialogKind]: string } = { confirm: "请确认", prompt: "请输入", alert: "提示" };

/**
 * The texts a request's dialog shows; an alert has no cancel button and its
 * main button always reads "知道了".
 *
 * @example
 *   dialogTexts(request); // { title: "请确认", main: "确定", cancel: "取消", danger: false }
 */
export function dialogTexts(request: Pick<DialogRequest, "kind" | "options">) {
  const { kind, options } = request;
  const alert = kind === "alert";
  return {
    title: options.title ?? DEFAULT_TITLES[kind],
    main: alert ? "知道了" : (options.confirmLabel ?? "确定"),
    cancel: alert ? null : (options.cancelLabel ?? "取消"),
    danger: !alert && options.danger === true,
    flat: options.flat === true,
  };
}

/**
 * The dialog service's queue: requests in arrival order, only the first shown,
 * each answered once.
 *
 * @example
 *   const queue = new DialogQueue();
 *   const answer = queue.confirm("确定删除？");
 *   queue.finish(queue.head() as DialogRequest, true); // answer resolves to true
 */
export class DialogQueue {
  private requests: DialogRequest[] = [];
  private counter = 0;
  private readonly listeners = new Set<() => void>();

  head(): DialogRequest | undefined {
    return this.requests[0];
  }

  get size(): number {
    return this.requests.length;
  }

  subscribe(listener: () => void): () => void {
    this.listeners.add(listener);
    return () => this.listeners.delete(listener);
  }

  confirm(message: string, options: DialogOptions = {}): Promise<boolean> {
    return this.ask("confirm", message, "", options, (value) => value === true);
  }

  /** A confirm whose answer says how it was closed, for a question where walking away is not a "no". */
  decide(message: string, options: DialogOptions = {}): Promise<DialogDecision> {
    return this.ask("confirm", message, "", options, (value) => (value === true ? "main" : value === DISMISSED ? "dismissed" : "cancel"));
  }

  prompt(message: string, defaultValue = "", options: DialogOptions = {}): Promise<string | null> {
    return this.ask("prompt", message, defaultValue, options, (value) => (typeof value === "string" ? value : null));
  }

  alert(message: string, options: DialogOptions = {}): Promise<void> {
    return this.ask("alert", message, "", options, () => undefined);
  }

  /** Answers a request once; a second answer, or one for a request no longer queued, is ignored. */
  finish(request: DialogRequest, value: unknown): void {
    if (request.settled) return;
    request.settled = true;
    this.requests = this.requests.filter((queued) => queued !== request);
    request.answer(value);
    this.notify();
  }

  private ask<T>(kind: DialogKind, message: string, defaultValue: string, options: DialogOptions, read: (value: unknown) => T): Promise<T> {
    return new Promise<T>((resolve) => {
      this.requests.push({ id: this.counter++, kind, message, defaultValue, options, settled: false, answer: (value) => resolve(read(value)) });
      this.notify();
    });
  }

  private notify(): void {
    for (const listener of this.listeners) listener();
  }
}

/** Where the keyboard focus is inside a dialog. */
export type DialogFocus = "input" | "cancel" | "main" | "other";

/** What a key press does: answer with the main button, with the cancel button, close without either, or nothing of ours. */
export type KeyAction = "main" | "cancel" | "dismiss" | "pass";

/**
 * What Escape and Enter do in a dialog. Keys while an input method composes are
 * left to it (Escape there cancels the composition, not the dialog): `isComposing`,
 * or key code 229, which WebKit reports on the Enter that ends a composition after
 * it has already fired compositionend.
 *
 * @example
 *   dialogKeyAction("confirm", { key: "Enter", isComposing: false, keyCode: 13 }, "cancel"); // "cancel"
 *   dialogKeyAction("confirm", { key: "Escape", isComposing: false, keyCode: 27 }, "cancel"); // "dismiss"
 */
export function dialogKeyAction(kind: DialogKind, key: { key: string; isComposing: boolean; keyCode: number }, focus: DialogFocus): KeyAction {
  if (key.isComposing || key.keyCode === 229) return "pass";
  if (key.key === "Escape") return "dismiss";
  if (key.key !== "Enter") return "pass";
  if (focus === "cancel") return "cancel";
  if (kind === "prompt") return focus === "input" ? "main" : "pass";
  return "main";
}

/**
 * The index that Tab moves the focus to among a dialog's focusable elements:
 * forwards from the last goes to the first, backwards from the first to the last;
 * focus outside them goes to the first (or the last, backwards).
 *
 * @example
 *   nextFocusIndex(3, 2, false); // 0
 *   nextFocusIndex(3, 0, true); // 2
 */
export function nextFocusIndex(count: number, current: number, backwards: boolean): number {
  if (current < 0) return backwards ? count - 1 : 0;
  return (current + (backwards ? count - 1 : 1)) % count;
}
