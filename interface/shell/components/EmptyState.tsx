import type { ComponentChildren } from "preact";
import { Doodle } from "./Doodle";
import "./EmptyState.css";

/**
 * What a page shows where there is nothing to list: the doodle, a title, an
 * optional text and an optional action.
 *
 * @example
 *   <EmptyState title="还没有记录" text="看到什么，随手记一条"
 *     action={<button type="button" class="button button-primary" onClick={compose}>记第一条</button>} />
 */
export function EmptyState({ title, text, action }: { title: string; text?: ComponentChildren; action?: ComponentChildren }) {
  return (
    <div class="empty-state">
      <Doodle />
      <p class="empty-state-title">{title}</p>
      {text !== undefined && <p class="empty-state-text">{text}</p>}
      {action !== undefined && <div class="empty-state-action">{action}</div>}
    </div>
  );
}
