import type { ComponentChildren } from "preact";

/**
 * A block of the reference page: a head with the title and a note at the right, then the body.
 *
 * @example
 *   <ReferenceSection title="八卦" note="共 8 条 · 点任一条展开">{rows}</ReferenceSection>
 */
export function ReferenceSection({ title, note, children }: { title: string; note: string; children: ComponentChildren }) {
  return (
    <section class="reference-section" aria-label={title}>
      <header class="reference-section-head">
        <h2 class="reference-section-title">{title}</h2>
        <p class="reference-section-note">{note}</p>
      </header>
      <div class="reference-section-body">{children}</div>
    </section>
  );
}
