import type { ComponentChildren } from "preact";
import { goBack } from "../navigation/navigator";
import type { Route } from "../navigation/routes";
import "./TopBar.css";

/**
 * The bar at the top of a page reached from another one: the back button "返回",
 * the title, and at the right end optional actions. The back button runs `goBack`
 * with the fallback, unless the page handles it itself with `onBack`.
 *
 * @example
 *   <TopBar title="编辑" fallback={{ name: "detail", id }} actions={<button>保存</button>} />
 */
export function TopBar(props: { title: ComponentChildren; fallback?: Route; onBack?: () => void; actions?: ComponentChildren }) {
  const { title, fallback, onBack, actions } = props;
  return (
    <div class="top-bar">
      <button type="button" class="icon-button" aria-label="返回" onClick={onBack ?? (() => goBack(fallback))}>
        <svg viewBox="0 0 24 24" fill="none" stroke="currentColor" stroke-width="2" stroke-linecap="round" stroke-linejoin="round" aria-hidden="true">
          <path d="M15 5l-7 7 7 7" />
        </svg>
      </button>
      <h1>{title}</h1>
      <div class="top-bar-actions">{actions}</div>
    </div>
  );
}
