import type { ComponentChildren } from "preact";
import "./KnowledgePanel.css";

/** One line of a knowledge panel; a stacked one has its label above its value. */
export interface KnowledgeLine {
  label: string;
  value: ComponentChildren;
  stacked?: boolean;
}

/**
 * The label and value lines of an open row's panel.
 *
 * @example
 *   <KnowledgePanel lines={[{ label: "洛书数", value: 1 }, { label: "关键词", value: "水 · 险", stacked: true }]} />
 */
export function KnowledgePanel({ lines }: { lines: readonly KnowledgeLine[] }) {
  return (
    <dl class="knowledge-panel">
      {lines.map((line) => (
        <div key={line.label} class={line.stacked ? "knowledge-line is-stacked" : "knowledge-line"}>
          <dt>{line.label}</dt>
          <dd>{line.value}</dd>
        </div>
      ))}
    </dl>
  );
}
