import type { ComponentChildren } from "preact";
import type { JSX } from "preact";
import { PalaceMark } from "./PalaceMark";
import "./PageHeader.css";

/**
 * The header at the top of the main pages: a muted kicker, then the emblem, the
 * title, an optional count and, at the right end, an optional action; an optional
 * description lines up with the title below.
 *
 * @example
 *   <PageHeader kicker={`${AppInfo.name} · 术普`} title="术普" count={42} />
 */
export function PageHeader(props: {
  kicker: string;
  title: string;
  count?: ComponentChildren;
  description?: ComponentChildren;
  action?: ComponentChildren;
  style?: JSX.CSSProperties;
}) {
  const { kicker, title, count, description, action, style } = props;
  return (
    <header class="page-header" style={style}>
      <p class="page-header-kicker">{kicker}</p>
      <div class="page-header-row">
        <PalaceMark class="page-header-mark" size={48} />
        <h1 class="page-header-title">{title}</h1>
        {count !== undefined && count !== null && <span class="page-header-count">{count}</span>}
        {action !== undefined && action !== null && <div class="page-header-action">{action}</div>}
      </div>
      {description !== undefined && description !== null && <p class="page-header-description">{description}</p>}
    </header>
  );
}
