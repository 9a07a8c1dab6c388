import type { ComponentChildren } from "preact";

/**
 * An expandable row of the reference page: a head button with a glyph, the name, a short
 * summary and an arrow that turns while open; the body holds the entry's knowledge panel.
 *
 * @example
 *   <ReferenceRow id="palace-row-1" glyph={glyph} name="坎" summary="正北 · 水" open onToggle={toggle}>
 *     <PalacePanel palace={kan} guaById={guaById} />
 *   </ReferenceRow>
 */
export function ReferenceRow(props: {
  id: string;
  glyph: ComponentChildren;
  name: ComponentChildren;
  summary: string;
  open: boolean;
  onToggle: () => void;
  children: ComponentChildren;
}) {
  const { id, glyph, name, summary, open, onToggle, children } = props;
  return (
    <div id={id} class={open ? "reference-row is-open" : "reference-row"}>
      <button type="button" class="reference-row-head" aria-expanded={open} aria-controls={`${id}-body`} onClick={onToggle}>
        <span class="reference-row-glyph">{glyph}</span>
        <span class="reference-row-name">{name}</span>
        <span class="reference-row-summary">{summary}</span>
        <svg class="reference-row-arrow" viewBox="0 0 16 16" width={16} height={16} aria-hidden="true" focusable="false">
          <path d="M6 3.5L10.5 8L6 12.5" fill="none" stroke="currentColor" stroke-width={1.6} stroke-linecap="round" stroke-linejoin="round" />
        </svg>
      </button>
      {open && (
        <div class="reference-row-body" id={`${id}-body`}>
          {children}
        </div>
      )}
    </div>
  );
}
