// The page that render-hetu-luoshu.mjs photographs: a handwritten sheet on a table.
// Everything "random" comes from one seeded generator, so the page is the same on every run.

/** A small seeded generator (mulberry32): the same seed gives the same sequence. */
function seeded(seed) {
  let state = seed >>> 0;
  return () => {
    state = (state + 0x6d2b79f5) >>> 0;
    let t = state;
    t = Math.imul(t ^ (t >>> 15), t | 1);
    t ^= t + Math.imul(t ^ (t >>> 7), t | 61);
    return ((t ^ (t >>> 14)) >>> 0) / 4294967296;
  };
}

const escapeHtml = (text) => text.replace(/&/g, "&amp;").replace(/</g, "&lt;").replace(/>/g, "&gt;");
const ink = "#1d2230";
const red = "#b2352b";

/**
 * Writes a text as if by hand: every character a little turned, raised or lowered,
 * and a little larger or smaller than the one before.
 */
function handwriting(random, text) {
  return [...text]
    .map((character) => {
      if (character === " ") return '<span class="gap"> </span>';
      const turn = (random() - 0.5) * 10;
      const rise = (random() - 0.5) * 0.12;
      const scale = 0.9 + random() * 0.2;
      const lean = (random() - 0.5) * 8;
      const space = (random() - 0.3) * 0.06;
      const alpha = 0.8 + random() * 0.18;
      return `<span style="transform: translateY(${rise.toFixed(3)}em) rotate(${turn.toFixed(2)}deg) skewX(${lean.toFixed(2)}deg) scale(${scale.toFixed(3)}); margin-right: ${space.toFixed(3)}em; opacity: ${alpha.toFixed(2)}">${escapeHtml(character)}</span>`;
    })
    .join("");
}

/** A stroke drawn freehand: a slight bow between its ends. */
function freehandLine(random, x1, y1, x2, y2) {
  const length = Math.hypot(x2 - x1, y2 - y1) || 1;
  const bow = (random() - 0.5) * 8;
  const cx = (x1 + x2) / 2 + (-(y2 - y1) / length) * bow;
  const cy = (y1 + y2) / 2 + ((x2 - x1) / length) * bow;
  return `M${x1.toFixed(1)} ${y1.toFixed(1)}Q${cx.toFixed(1)} ${cy.toFixed(1)} ${x2.toFixed(1)} ${y2.toFixed(1)}`;
}

function arrowhead(x, y, angle, size) {
  const point = (back, side) => [x - back * Math.cos(angle) + side * Math.sin(angle), y - back * Math.sin(angle) - side * Math.cos(angle)];
  const [a, b] = [point(size, size * 0.5), point(size, -size * 0.5)];
  return `M${a[0].toFixed(1)} ${a[1].toFixed(1)}L${x.toFixed(1)} ${y.toFixed(1)}L${b[0].toFixed(1)} ${b[1].toFixed(1)}`;
}

/**
 * The HTML of the sheet: headings, the red-ruled Luoshu grid with its numbers, the
 * observations and red marks at the plate's places (three times the plate's scale), the
 * red circulation arrows, and the caption block's lines beneath.
 *
 * @example
 *   sheetHtml(await import("interface/kb/hetuLuoshuPlate.ts"), { width: 1400, height: 1867 });
 */
export function sheetHtml(plate, { width, height }) {
  const random = seeded(20261021);
  const scale = 3;
  // The plate's grid (60…330 × 100…370) lands at (230, 330) on the sheet.
  const toSheet = (x, y) => [230 + (x - 60) * scale, 330 + (y - 100) * scale];
  const written = (x, y, text, size, { colour = ink, anchor = "start", spacing = 0 } = {}) => {
    const shift = anchor === "middle" ? "-50%" : anchor === "end" ? "-100%" : "0";
    return `<div class="written" style="left: ${x.toFixed(1)}px; top: ${(y - size * 0.9).toFixed(1)}px; font-size: ${size}px; color: ${colour}; letter-spacing: ${spacing}em; transform: translateX(${shift})">${handwriting(random, text)}</div>`;
  };

  const strokes = [];
  for (const line of plate.hetuLuoshuGrid()) {
    const [x1, y1] = toSheet(line.x1, line.y1);
    const [x2, y2] = toSheet(line.x2, line.y2);
    strokes.push(
      `<path d="${freehandLine(random, x1 + (random() - 0.5) * 6, y1 + (random() - 0.5) * 6, x2 + (random() - 0.5) * 6, y2 + (random() - 0.5) * 6)}" stroke="${red}" stroke-width="${(3.2 + random()).toFixed(2)}"/>`,
    );
  }
  for (const line of plate.hetuLuoshuArrows) {
    const [x1, y1] = toSheet(line.x1, line.y1);
    const [x2, y2] = toSheet(line.x2, line.y2);
    strokes.push(`<path d="${freehandLine(random, x1, y1, x2, y2)}" stroke="${red}" stroke-width="4"/>`);
    strokes.push(`<path d="${arrowhead(x2, y2, Math.atan2(y2 - y1, x2 - x1), 26)}" stroke="${red}" stroke-width="4.2"/>`);
  }

  const texts = [
    written(330, 150, "河图", 104, { spacing: 0.1 }),
    written(250, 226, "九宫八卦 观察境律", 44),
    written(840, 150, "洛书", 104, { spacing: 0.1 }),
    written(780, 226, "内术数位 天地推演", 44),
  ];
  for (const entry of plate.hetuLuoshuNumbers()) {
    const [x, y] = toSheet(entry.x, entry.y);
    texts.push(written(x, y + 40, String(entry.number), 118, { anchor: "middle" }));
  }
  for (const note of plate.hetuLuoshuNotes) {
    const [x, y] = toSheet(note.x, note.y);
    texts.push(written(x, y, note.text, note.red ? 38 : 33, { colour: note.red ? red : ink, anchor: note.anchor, spacing: note.red ? 0.1 : 0 }));
  }
  const caption = plate.hetuLuoshuCaption
    .map((entry) => `<p class="line">${handwriting(random, `${entry.label}：`)}${handwriting(random, entry.text)}</p>`)
    .join("");

  return `<!doctype html>
<html lang="zh-CN"><head><meta charset="utf-8"><style>
  html, body { margin: 0; width: ${width}px; height: ${height}px; overflow: hidden; }
  body { background: radial-gradient(ellipse at 40% 30%, #5b4a3c, #2a211b 75%); font-family: "Noto Serif CJK SC", serif; }
  .sheet { position: absolute; left: 46px; top: 40px; width: 1300px; height: 1780px; transform: rotate(-0.7deg); transform-origin: 50% 50%;
    background: linear-gradient(160deg, #f6f0e1 0%, #eee5d0 55%, #e2d6bc 100%); box-shadow: 0 18px 40px #0000008c, 0 2px 6px #00000066; overflow: hidden; }
  .sheet::before { content: ""; position: absolute; inset: 0; background: repeating-linear-gradient(transparent 0 63px, #6f86a633 63px 65px); background-position: 0 20px; }
  .sheet::after { content: ""; position: absolute; inset: 0; background: radial-gradient(ellipse at 30% 20%, #ffffff40, transparent 55%), radial-gradient(ellipse at 90% 100%, #5a43282e, transparent 60%); }
  .grain { position: absolute; inset: 0; opacity: 0.16; mix-blend-mode: multiply; }
  svg.strokes { position: absolute; inset: 0; overflow: visible; fill: none; stroke-linecap: round; stroke-linejoin: round; }
  .written { position: absolute; white-space: nowrap; line-height: 1; }
  .written, .caption { text-shadow: 0 0 0.8px currentColor; }
  .written span, .line span { display: inline-block; }
  .gap { width: 0.35em; }
  .caption { position: absolute; left: 110px; right: 90px; top: 1300px; color: ${ink}; font-size: 30px; line-height: 1.5; }
  .line { margin: 0 0 10px; }
  .light { position: absolute; inset: 0; pointer-events: none; background: radial-gradient(ellipse at 45% 35%, transparent 55%, #00000059 100%); }
</style></head><body>
  <div class="sheet">
    <svg class="grain" width="1300" height="1780"><filter id="grain"><feTurbulence type="fractalNoise" baseFrequency="0.8" numOctaves="2" seed="7"/><feColorMatrix type="saturate" values="0"/></filter><rect width="1300" height="1780" filter="url(#grain)"/></svg>
    <svg class="strokes" width="1300" height="1780">${strokes.join("")}</svg>
    ${texts.join("\n    ")}
    <div class="caption">${caption}</div>
  </div>
  <div class="light"></div>
</body></html>`;
}
