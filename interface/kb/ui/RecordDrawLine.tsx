import { NumberBall } from "../../shell/components/NumberBall";
import type { RowDrawLine } from "../../shell/pages/list/recordList";
import "./RecordDrawLine.css";

/**
 * The draw line under a record's description in the record list and the search
 * results: the kind in its colour, the hit tag and, for a sequence, the drawn
 * numbers with the record's own one marked. Made of spans, so that it may sit
 * inside a result row's button.
 *
 * @example
 *   {line && <RecordDrawLine line={line} />}
 */
export function RecordDrawLine({ line }: { line: RowDrawLine }) {
  return (
    <span class={`draw-line is-${line.kind}`} role="group" aria-label={line.label}>
      <span class="draw-line-kind">{line.kindLabel}</span>
      <span class={line.tag.hit ? "draw-line-tag is-hit" : "draw-line-tag is-miss"} title={line.tag.title || undefined}>
        {line.tag.text}
      </span>
      {line.numbers && (
        <span class="draw-line-numbers">
          {line.numbers.map((number, index) => (
            <span key={index} class="draw-line-number">
              {number.backStarts && (
                <span class="draw-line-gap" aria-hidden="true">
                  ---
                </span>
              )}
              <NumberBall value={Number(number.text)} kind={line.kind} size="small" marked={number.own} />
            </span>
          ))}
        </span>
      )}
    </span>
  );
}
