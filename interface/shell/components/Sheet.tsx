import type { ComponentChildren } from "preact";
import { useId, useLayoutEffect, useRef } from "preact/hooks";
import { pageLayers } from "../navigation/historyLayers";
import "./Sheet.css";

/** The open sheets, innermost last: only that one answers Escape and keeps Tab inside. */
const openSheets: object[] = [];

const TABBABLE = "a[href], button:not([disabled]), input:not([disabled]):not([type=hidden]), select:not([disabled]), textarea:not([disabled]), [tabindex]";

function tabbables(panel: HTMLElement): HTMLElement[] {
  return [...panel.querySelectorAll<HTMLElement>(TABBABLE)].filter((element) => element.tabIndex >= 0 && element.getClientRects().length > 0);
}

/** Keeps Tab and Shift+Tab inside the panel, wrapping at its ends. */
function keepTabInside(event: KeyboardEvent, panel: HTMLElement): void {
  const inside = tabbables(panel);
  const first = inside[0];
  const last = inside.at(-1);
  const active = document.activeElement;
  const outside = !(active instanceof Node) || !panel.contains(active) || active === panel;
  if (!first || !last) {
    event.preventDefault();
    panel.focus();
  } else if (event.shiftKey && (active === first || outside)) {
    event.preventDefault();
    last.focus();
  } else if (!event.shiftKey && (active === last || (outside && active !== panel))) {
    event.preventDefault();
    first.focus();
  }
}

/**
 * A modal sheet over the page: rising from the bottom edge on narrow screens;
 * on wide ones centred (`sheet`) or a drawer at the right edge (`drawer`). It
 * has a head with the title, an optional hint and the button "关闭", a scrolling
 * body and an optional footer.
 *
 * While it is open the page behind does not scroll (a count of its own beside
 * the dialog service's mark), the focus moves into it (to an element marked
 * `data-autofocus`, else the sheet itself) and Tab stays inside. Escape closes
 * only the innermost open sheet, and none while a dialog is shown above; a press
 * that starts on the backdrop closes it, a drag out of the sheet does not. It
 * holds one history entry while open, so the back action (a phone's back button or
 * edge swipe) closes it as "关闭" does; closed any other way, it takes the entry
 * away again. When it goes, the focus returns to the element that had it.
 *
 * @example
 *   {open && (
 *     <Sheet title="按号码查找" hint="先选类型，再选平/特" onClose={() => setOpen(false)}
 *       footer={<button class="button button-primary" onClick={() => setOpen(false)}>完成</button>}>
 *       <input data-autofocus aria-label="关键字" />
 *     </Sheet>
 *   )}
 */
export function Sheet(props: {
  title: string;
  onClose: () => void;
  variant?: "sheet" | "drawer";
  hint?: ComponentChildren;
  footer?: ComponentChildren;
  children?: ComponentChildren;
}) {
  const { title, onClose, variant = "sheet", hint, footer, children } = props;
  const panel = useRef<HTMLElement>(null);
  const close = useRef(onClose);
  close.current = onClose;
  const id = useId();

  // Layout effect: the focus is inside and the keys are handled before the first key can arrive.
  useLayoutEffect(() => {
    const self = {};
    const before = document.activeElement;
    openSheets.push(self);
    document.body.classList.add("sheet-open");
    const element = panel.current;
    (element?.querySelector<HTMLElement>("[data-autofocus]") ?? element)?.focus();

    const onKeyDown = (event: KeyboardEvent) => {
      // A dialog above the sheet owns the keys; so does a control that already acted on one.
      if (openSheets.at(-1) !== self || document.body.classList.contains("dialog-open") || event.defaultPrevented || !element) return;
      if (event.key === "Escape" && !event.isComposing) {
        event.preventDefault();
        close.current();
      } else if (event.key === "Tab") {
        keepTabInside(event, element);
      }
    };
    document.addEventListener("keydown", onKeyDown);
    const layer = pageLayers().open(() => close.current());
    return () => {
      layer.close();
      document.removeEventListener("keydown", onKeyDown);
      openSheets.splice(openSheets.indexOf(self), 1);
      if (openSheets.length === 0) document.body.classList.remove("sheet-open");
      if (before instanceof HTMLElement && before.isConnected) before.focus();
    };
  }, []);

  return (
    <div
      class={`sheet-backdrop is-${variant}`}
      onPointerDown={(event) => {
        // Only a press on the backdrop itself closes: a drag out of the sheet ends there harmlessly.
        if (event.target !== event.currentTarget) return;
        event.preventDefault();
        close.current();
      }}
    >
      <section
        ref={panel}
        class="sheet"
        role="dialog"
        aria-modal="true"
        aria-labelledby={`${id}-title`}
        aria-describedby={hint === undefined ? undefined : `${id}-hint`}
        tabIndex={-1}
      >
        <header class="sheet-head">
          <h2 class="sheet-title" id={`${id}-title`}>
            {title}
          </h2>
          <button type="button" class="button-quiet sheet-close" onClick={() => close.current()}>
            关闭
          </button>
          {hint !== undefined && (
            <p class="sheet-hint" id={`${id}-hint`}>
              {hint}
            </p>
          )}
        </header>
        <div class="sheet-body">{children}</div>
        {footer !== undefined && <footer class="sheet-foot">{footer}</footer>}
      </section>
    </div>
  );
}
