import { Fragment } from "preact";
import "./KeptParts.css";

/**
 * A text of parts joined by " · " (a time line, a list of names), each part kept
 * whole: the line breaks only at the spaces round the dots, never inside a date
 * with its hyphens or a two-character name.
 *
 * @example
 *   <KeptParts text="术（数） · 2026-03-05 · 记到日" />
 */
export function KeptParts({ text }: { text: string }) {
  return (
    <>
      {text.split(" · ").map((part, index) => (
        <Fragment key={index}>
          {index > 0 && " · "}
          <span class="kept-part">{part}</span>
        </Fragment>
      ))}
    </>
  );
}
