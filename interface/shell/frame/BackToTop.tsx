import { useEffect, useState } from "preact/hooks";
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

/** How far the window, or the workspace's furthest scrolled area, is scrolled down. */
function scrolledBy(): number {
  const areas = [...document.querySelectorAll<HTMLElement>(".pc-main, .pc-table")];
  return Math.max(window.scrollY, ...areas.map((area) => area.scrollTop));
}

/**
 * Whether the page has scrolled by about one window: until then the top is on
 * screen, and a control floating over the page would only hide what lies under it.
 */
function useScrolledPastOneWindow(): boolean {
  const [past, setPast] = useState(false);
  useEffect(() => {
    const follow = () => setPast(scrolledBy() >= window.innerHeight * 0.9);
    follow();
    // Scroll events of the workspace's areas do not bubble; a capturing listener hears them all.
    document.addEventListener("scroll", follow, { capture: true, passive: true });
    window.addEventListener("resize", follow, { passive: true });
    return () => {
      document.removeEventListener("scroll", follow, { capture: true });
      window.removeEventListener("resize", follow);
    };
  }, []);
  return past;
}

/**
 * The round floating button that scrolls back to the top; shown once the page has
 * scrolled by about one window, and hidden while a compose or prediction form is on
 * screen (they call `useFormOnScreen`).
 *
 * @example
 *   <BackToTop />
 */
export function BackToTop({ workspace = false }: { workspace?: boolean }) {
  const formOnScreen = useAnyFormOnScreen();
  const scrolled = useScrolledPastOneWindow();
  if (formOnScreen || !scrolled) return null;
  return (
    <button type="button" class={workspace ? "back-to-top is-workspace" : "back-to-top"} aria-label="返回顶部" onClick={scrollToTop}>
      <svg viewBox="0 0 24 24" fill="none" stroke="currentColor" stroke-width="2" stroke-linecap="round" stroke-linejoin="round" aria-hidden="true">
        <path d="M12 19V5M5 12l7-7 7 7" />
      </svg>
      <span aria-hidden="true">顶部</span>
    </button>
  );
}
