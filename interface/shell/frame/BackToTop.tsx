import { useAnyFormOnScreen } from "../components/useFormsOnScreen";
import { scrollBehavior } from "../appearance/motion";
import "./BackToTop.css";

/** Scrolls the workspace's main and table areas when the workspace is on screen, else the window (smoothly, unless less motion was asked for). */
function scrollToTop(): void {
  const areas = [...document.querySelectorAll<HTMLElement>(".pc-main, .pc-table")];
  if (areas.length === 0) {
    window.scrollTo({ top: 0, behavior: scrollBehavior() });
    return;
  }
  for (const area of areas) area.scrollTo({ top: 0, behavior: scrollBehavior() });
}

/**
 * The round floating button that scrolls back to the top; hidden while a compose
 * or prediction form is on screen (they call `useFormOnScreen`).
 *
 * @example
 *   <BackToTop />
 */
export function BackToTop({ workspace = false }: { workspace?: boolean }) {
  if (useAnyFormOnScreen()) return null;
  return (
    <button type="button" class={workspace ? "back-to-top is-workspace" : "back-to-top"} aria-label="返回顶部" onClick={scrollToTop}>
      <svg viewBox="0 0 24 24" fill="none" stroke="currentColor" stroke-width="2" stroke-linecap="round" stroke-linejoin="round" aria-hidden="true">
        <path d="M12 19V5M5 12l7-7 7 7" />
      </svg>
      <span aria-hidden="true">顶部</span>
    </button>
  );
}
