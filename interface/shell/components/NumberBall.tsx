import type { JSX } from "preact";
import { kindNumberInk, lotteryKind, type LotteryKindKey } from "../../lottery/kinds";
import { twoDigits } from "../../lottery/twoDigits";
import { useTheme } from "./useTheme";
import "./NumberBall.css";

export type NumberBallSize = "small" | "normal" | "large";

/**
 * A lottery or record number in two-digit form on a round ball tinted by its
 * kind: a ring and a soft fill in the kind's colour around the number in the
 * kind's number ink (the 福术 yellow darkens on light themes). `marked` fills the
 * ball (the own number in a draw line); `dashed` draws its ring dashed (a number
 * without sources); without a kind the ball is neutral.
 *
 * @example
 *   <NumberBall value={7} kind="hk" />                 // 07 in 香术 green
 *   <NumberBall value={16} kind="fc" size="large" marked />
 *   <NumberBall value={100} size="small" />           // 100, neutral
 *   <NumberBall value={3} kind="aomen" size="small" dashed />
 */
export function NumberBall(props: { value: number; kind?: LotteryKindKey; size?: NumberBallSize; marked?: boolean; dashed?: boolean; label?: string }) {
  const { value, kind, size = "normal", marked = false, dashed = false, label } = props;
  const theme = useTheme();
  const text = twoDigits(value);
  const style: JSX.CSSProperties | undefined = kind && { "--ball-tint": lotteryKind(kind).color, "--ball-ink": kindNumberInk(kind, theme) };
  const classes = ["number-ball", `is-${size}`];
  classes.push(kind ? `is-${kind}` : "is-neutral");
  if (marked) classes.push("is-marked");
  if (dashed) classes.push("is-dashed");
  if (text.length > 2) classes.push("is-wide");
  return (
    <span class={classes.join(" ")} style={style} aria-label={label} role={label === undefined ? undefined : "img"}>
      {text}
      {dashed && (
        // One dashed stroke: WebKit paints a dashed round border as four clipped strokes, a grid of them taking most of its frame.
        <svg class="number-ball-ring" aria-hidden="true">
          <circle cx="50%" cy="50%" r="50%" pathLength="32" />
        </svg>
      )}
    </span>
  );
}
