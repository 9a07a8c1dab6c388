import type { DrawBlock } from "../draw";
import { twoDigits } from "../search";

/** "中奖号码" with the kind, the numbers (the record's own emphasised) and the line about it. */
export function DrawBlockView({ block, shu }: { block: DrawBlock; shu: number }) {
  const ball = (n: number, i: number) => (
    <span key={i} class={n === shu ? "draw-ball own" : "draw-ball"}>
      {twoDigits(n)}
    </span>
  );
  return (
    <section class="draw">
      <h4>
        中奖号码 <span class="chip kind">{block.kind}</span>
      </h4>
      <div class="draw-numbers">
        {block.front.map(ball)}
        {block.back.length > 0 && block.front.length > 0 && <span class="draw-separator">---</span>}
        {block.back.map(ball)}
      </div>
      <p class="draw-line">{block.line}</p>
    </section>
  );
}
