import { createContext, type ComponentChildren } from "preact";
import { useContext, useEffect, useLayoutEffect, useMemo, useRef, useState } from "preact/hooks";
import {
  DISMISSED,
  DialogQueue,
  dialogKeyAction,
  dialogTexts,
  nextFocusIndex,
  type DialogDecision,
  type DialogFocus,
  type DialogOptions,
  type DialogRequest,
} from "./dialogQueue";
import "./DialogProvider.css";

/**
 * The dialog service: one modal dialog at a time, answered asynchronously.
 *
 * @example
 *   const dialog = useDialog();
 *   if (await dialog.confirm("删除后不可恢复，确定删除？", { confirmLabel: "删除", danger: true })) remove();
 */
export interface DialogService {
  confirm(message: string, options?: DialogOptions): Promise<boolean>;
  /** A confirm that tells its cancel button from Escape or the backdrop. */
  decide(message: string, options?: DialogOptions): Promise<DialogDecision>;
  prompt(message: string, defaultValue?: string, options?: DialogOptions): Promise<string | null>;
  alert(message: string, options?: DialogOptions): Promise<void>;
}

const DialogContext = createContext<DialogService | null>(null);

/**
 * The dialog service of the application root; outside `DialogProvider` it fails at once.
 *
 * @example
 *   const { alert } = useDialog();
 */
export function useDialog(): DialogService {
  const service = useContext(DialogContext);
  if (!service) throw new Error("useDialog 必须在 DialogProvider 内使用");
  return service;
}

/**
 * Provides the dialog service to everything inside it and shows the first queued
 * request. While any dialog is up the page behind stops scrolling; when the last
 * one goes, the element that had the focus before gets it back.
 *
 * @example
 *   <DialogProvider><Frame /></DialogProvider>
 */
export function DialogProvider({ children }: { children?: ComponentChildren }) {
  const queue = useMemo(() => new DialogQueue(), []);
  const [shown, setShown] = useState<DialogRequest | undefined>(undefined);
  const remembered = useRef<Element | null>(null);
  useEffect(() => {
    const sync = () => {
      const head = queue.head();
      // The focus is taken when the first dialog is asked for, before the dialog moves it.
      if (head && !remembered.current) {
        remembered.current = document.activeElement ?? document.body;
        document.body.classList.add("dialog-open");
      }
      if (!head && remembered.current) {
        const before = remembered.current;
        remembered.current = null;
        document.body.classList.remove("dialog-open");
        if (before instanceof HTMLElement && before.isConnected) before.focus();
      }
      setShown(head);
    };
    const unsubscribe = queue.subscribe(sync);
    // A page may ask from its own first effect, which runs before this one.
    sync();
    return unsubscribe;
  }, [queue]);
  const service = useMemo<DialogService>(
    () => ({
      confirm: (message, options) => queue.confirm(message, options),
      decide: (message, options) => queue.decide(message, options),
      prompt: (message, defaultValue, options) => queue.prompt(message, defaultValue, options),
      alert: (message, options) => queue.alert(message, options),
    }),
    [queue],
  );

  return (
    <DialogContext.Provider value={service}>
      {children}
      {shown && <DialogView key={shown.id} request={shown} finish={(value) => queue.finish(shown, value)} />}
    </DialogContext.Provider>
  );
}

function DialogView({ request, finish }: { request: DialogRequest; finish: (value: unknown) => void }) {
  const texts = dialogTexts(request);
  const dialogRef = useRef<HTMLDivElement>(null);
  const inputRef = useRef<HTMLInputElement>(null);
  const cancelRef = useRef<HTMLButtonElement>(null);
  const mainRef = useRef<HTMLButtonElement>(null);
  const titleId = `dialog-title-${request.id}`;
  const messageId = `dialog-message-${request.id}`;

  const answerMain = () => finish(request.kind === "prompt" ? (inputRef.current?.value ?? "") : true);
  const answerCancel = () => finish(request.kind === "confirm" ? false : null);
  const dismiss = () => finish(DISMISSED);

  // Layout effect: the focus and the key handling are in place before the first key can arrive.
  useLayoutEffect(() => {
    const initial = request.kind === "prompt" ? inputRef.current : request.kind === "alert" ? mainRef.current : cancelRef.current;
    initial?.focus();

    const focusOf = (element: Element | null): DialogFocus => {
      if (element && element === inputRef.current) return "input";
      if (element && element === cancelRef.current) return "cancel";
      if (element && element === mainRef.current) return "main";
      return "other";
    };

    const onKeyDown = (event: KeyboardEvent) => {
      if (event.key === "Tab") {
        const focusable = [inputRef.current, cancelRef.current, mainRef.current].filter(
          (element): element is HTMLInputElement | HTMLButtonElement => element !== null && !element.disabled,
        );
        if (focusable.length === 0) return;
        event.preventDefault();
        event.stopPropagation();
        const current = focusable.findIndex((element) => element === document.activeElement);
        focusable[nextFocusIndex(focusable.length, current, event.shiftKey)]?.focus();
        return;
      }
      const action = dialogKeyAction(request.kind, event, focusOf(document.activeElement));
      if (action === "pass") return;
      // The key is the dialog's: the page behind must not act on it too.
      event.preventDefault();
      event.stopPropagation();
      if (action === "main") answerMain();
      else if (action === "cancel") answerCancel();
      else dismiss();
    };
    document.addEventListener("keydown", onKeyDown, true);
    return () => document.removeEventListener("keydown", onKeyDown, true);
    // The request is fixed for the view's lifetime (it is keyed by the request id).
  }, []);

  return (
    <div
      class="dialog-backdrop"
      onPointerDown={(event) => {
        // Only a press on the backdrop itself closes: a drag out of the dialog does not.
        if (event.target === event.currentTarget) {
          event.preventDefault();
          dismiss();
        }
      }}
    >
      <div
        ref={dialogRef}
        class={texts.flat ? "dialog is-flat" : "dialog"}
        role={request.kind === "alert" ? "alertdialog" : "dialog"}
        aria-modal="true"
        aria-labelledby={titleId}
        aria-describedby={messageId}
      >
        <h2 class="dialog-title" id={titleId}>
          {texts.title}
        </h2>
        <p class="dialog-message" id={messageId}>
          {request.message}
        </p>
        {request.kind === "prompt" && <input ref={inputRef} class="dialog-input" type="text" defaultValue={request.defaultValue} aria-labelledby={titleId} />}
        <div class="dialog-buttons">
          {texts.cancel !== null && (
            <button ref={cancelRef} type="button" class="button" onClick={answerCancel}>
              {texts.cancel}
            </button>
          )}
          <button ref={mainRef} type="button" class={texts.danger ? "button button-danger" : "button button-primary"} onClick={answerMain}>
            {texts.main}
          </button>
        </div>
      </div>
    </div>
  );
}
