import type { JSX } from "preact";
import "./Doodle.css";

/**
 * The line drawing above empty-state texts: a bird standing on a gently rising
 * ground line among three sprouts, with a few grass strokes and two faint dots.
 *
 * @example
 *   <Doodle />
 */
export function Doodle({ style }: { style?: JSX.CSSProperties }) {
  return (
    <svg
      class="doodle"
      style={style}
      viewBox="0 0 200 100"
      fill="none"
      stroke="currentColor"
      stroke-width="1.6"
      stroke-linecap="round"
      stroke-linejoin="round"
      aria-hidden="true"
      focusable="false"
    >
      {/* ground */}
      <path d="M12 82C52 80 92 76 128 72S176 66 190 63" />
      {/* sprouts */}
      <path d="M34 81V70M34 74C30 70 26 70 24 71C27 74 31 75 34 74M34 71C37 67 41 66 44 67C42 70 38 71 34 71" />
      <path d="M150 69V58M150 62C146 58 142 58 140 59C143 62 147 63 150 62" />
      <path d="M172 66V59M172 61C175 58 178 58 180 59C178 61 175 62 172 61" />
      {/* bird: body, head, beak, eye, tail, legs and feet */}
      <path d="M78 58C78 50 85 45 93 46C101 47 106 53 104 60C102 66 94 69 87 67C82 66 78 63 78 58Z" />
      <circle cx="104" cy="44" r="6.5" />
      <path d="M110.5 43L117 45L110 47" />
      <circle cx="106" cy="42.5" r="0.9" fill="currentColor" />
      <path d="M79 56L66 51L70 58L66 64L80 61" />
      <path d="M89 67L87 76M87 76L83 77M87 76L90 77.5" />
      <path d="M96 67L97 75M97 75L93 76.5M97 75L100.5 76" />
      {/* grass and dots */}
      <path d="M58 79L56 73M61 79L62 72M120 73L118 68M123 73L125 67" />
      <circle cx="70" cy="90" r="0.8" fill="currentColor" opacity="0.45" />
      <circle cx="132" cy="86" r="0.8" fill="currentColor" opacity="0.45" />
    </svg>
  );
}
