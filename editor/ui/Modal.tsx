import type { ComponentChildren } from "preact";
import { useEffect, useLayoutEffect, useRef } from "preact/hooks";
import "./Modal.css";

interface ModalProps {
  title: string;
  onCancel: () => void;
  children: ComponentChildren;
  /** Extra buttons in the title row, e.g. "关闭". */
  headerAction?: ComponentChildren;
  wide?: boolean;
}

/** The page's one modal box: a click outside it or Escape cancels. */
export function Modal({ title, onCancel, children, headerAction, wide }: ModalProps) {
  const box = useRef<HTMLDivElement>(null);
  const cancel = useRef(onCancel);
  cancel.current = onCancel;
  useEffect(() => {
    const onKey = (event: KeyboardEvent) => {
      if (event.key === "Escape") cancel.current();
    };
    document.addEventListener("keydown", onKey);
    return () => document.removeEventListener("keydown", onKey);
  }, []);
  // Focus goes in as the box opens, before anything can be typed: moved after the first
  // paint, it could leave a field the user had already reached and select the first
  // field's text, which the next keystroke then replaced.
  useLayoutEffect(() => {
    const field = box.current?.querySelector<HTMLInputElement | HTMLTextAreaElement>("input, textarea");
    if (field) {
      field.focus();
      field.select();
    } else {
      box.current?.querySelector<HTMLButtonElement>("button.primary")?.focus();
    }
  }, []);
  return (
    <div class="modal-backdrop" onClick={(event) => event.target === event.currentTarget && onCancel()}>
      <div class={wide ? "modal wide" : "modal"} role="dialog" aria-modal="true" aria-label={title} ref={box}>
        <div class="modal-title">
          <h2>{title}</h2>
          {headerAction}
        </div>
        {children}
      </div>
    </div>
  );
}
