import { lotteryKind } from "../../../lottery/kinds";
import { NumberBall } from "../../components/NumberBall";
import { numberLinkLabel } from "../record/recordView";
import type { CompactDrawTag, FullDrawTags } from "./workspaceTable";
import "./DrawTags.css";

/**
 * The table cell's draw tags: the kind in its colour and how the number sits in
 * the draw; "—" without a mention.
 *
 * @example
 *   <CompactDrawTags tag={compactDrawTag(entry)} />
 */
export function CompactDrawTags({ tag }: { tag: CompactDrawTag | undefined }) {
  if (!tag) return <span class="pc-muted">—</span>;
  return (
    <span class="pc-draw-tags">
      <span class={`pc-draw-kind is-${tag.kind}`} style={{ "--kind-tint": lotteryKind(tag.kind).color }}>
        {tag.kindLabel}
      </span>
      <span class={`pc-draw-tag is-${tag.style}${tag.hit ? "" : " is-miss"}`}>{tag.text}</span>
    </span>
  );
}

/**
 * The drawer's draw tags: the kind, every drawn number (the own one marked,
 * every other a link to a record of that number) and the result.
 *
 * @example
 *   <FullDrawTags draw={view.draw} onNumber={(linkId) => linkId && open(linkId)} />
 */
export function FullDrawTags({ draw, onNumber }: { draw: FullDrawTags; onNumber: (linkId: string | null) => void }) {
  return (
    <div class="pc-draw-full">
      <span class={`pc-draw-kind is-${draw.kind}`} style={{ "--kind-tint": lotteryKind(draw.kind).color }}>
        {draw.kindLabel}
      </span>
      <span class="pc-draw-numbers">
        {draw.numbers.map((number, index) => (
          <span key={index} class="pc-draw-number">
            {number.backStarts && (
              <span class="pc-draw-gap" aria-hidden="true">
                ---
              </span>
            )}
            {number.own ? (
              <NumberBall value={number.value} kind={draw.kind} marked />
            ) : (
              <button
                type="button"
                class="pc-draw-link"
                aria-label={numberLinkLabel(number.text)}
                title={numberLinkLabel(number.text)}
                onClick={() => onNumber(number.linkId)}
              >
                <NumberBall value={number.value} kind={draw.kind} />
              </button>
            )}
          </span>
        ))}
      </span>
      <span class={draw.muted ? "pc-draw-result is-muted" : "pc-draw-result"}>{draw.result}</span>
    </div>
  );
}
