import { describe, expect, it } from "vitest";
import type { ComponentChild, VNode } from "preact";
import { TrigramGlyph } from "./TrigramGlyph";
import { TrigramRing } from "./TrigramRing";

type Props = Record<string, unknown> & { children?: ComponentChild | ComponentChild[] };

/** Expands function components and collects the elements of one tag, in document order. */
function elements(node: ComponentChild | ComponentChild[], tag: string): Props[] {
  if (Array.isArray(node)) return node.flatMap((child) => elements(child, tag));
  if (node === null || typeof node !== "object" || !("type" in node)) return [];
  const vnode = node as VNode<Props>;
  if (typeof vnode.type === "function") return elements((vnode.type as (props: Props) => ComponentChild)(vnode.props), tag);
  const own = vnode.type === tag ? [vnode.props] : [];
  return [...own, ...elements(vnode.props.children ?? null, tag)];
}

const bars = (node: ComponentChild) => elements(node, "rect").map(({ x, y, width, height }) => [x, y, width, height]);

describe("TrigramGlyph", () => {
  it("stacks the lines from the bottom with the default size and theme colour", () => {
    const glyph = <TrigramGlyph pattern={[1, 0, 0]} />; // 震: solid at the bottom
    const [svg] = elements(glyph, "svg");
    expect(svg).toMatchObject({ width: 18, height: 15, viewBox: "0 0 18 15", fill: "var(--text-2)", "aria-hidden": "true" });
    expect(bars(glyph)).toEqual([
      [0, 12, 18, 3],
      [0, 6, 7.5, 3],
      [10.5, 6, 7.5, 3],
      [0, 0, 7.5, 3],
      [10.5, 0, 7.5, 3],
    ]);
  });

  it("takes the sizes and colour of the reference rows and panels", () => {
    const glyph = <TrigramGlyph pattern={[0, 1, 0, 1, 1, 1]} width={16} bar={2} gap={2} color="var(--gold)" />;
    const [svg] = elements(glyph, "svg");
    expect(svg).toMatchObject({ width: 16, height: 22, fill: "var(--gold)" });
    const rects = bars(glyph);
    expect(rects[0]).toEqual([0, 20, 6.5, 2]); // broken bottom line: (16 − 3) / 2 each, 3 apart
    expect(rects[1]).toEqual([9.5, 20, 6.5, 2]);
    expect(rects.at(-1)).toEqual([0, 0, 16, 2]);
    expect(rects).toHaveLength(8);
  });
});

describe("TrigramRing", () => {
  it("draws the circles and ticks in the theme's colours over a 200 × 200 space", () => {
    const ring = <TrigramRing />;
    expect(elements(ring, "svg")[0]).toMatchObject({ width: 96, height: 96, viewBox: "0 0 200 200" });
    expect(elements(ring, "circle").map(({ r, stroke, fill }) => [r, stroke, fill])).toEqual([
      [93, "var(--line-2)", "none"],
      [58, "var(--line)", "none"],
    ]);
    const ticks = elements(ring, "line").map(({ x1, y1, x2, y2 }) => [x1, y1, x2, y2]);
    expect(ticks).toEqual([
      [188, 100, 193, 100],
      [100, 188, 100, 193],
      [12, 100, 7, 100],
      [100, 12, 100, 7],
    ]);
    const groups = elements(ring, "g").filter((group) => group.class !== undefined);
    expect(groups.map((group) => [group.class, group.fill ?? group.stroke, group.opacity])).toEqual([
      ["trigram-ring__trigrams", "var(--gold)", 0.8],
      ["trigram-ring__ticks", "var(--gold)", 0.6],
    ]);
  });

  it("draws 离 upright at the top and 坎 at the bottom", () => {
    const rects = bars(<TrigramRing />);
    // 离 (1, 0, 1) centred at (100, 24): bottom solid, middle broken, top solid.
    expect(rects.slice(0, 4)).toEqual([
      [90, 27.9, 20, 2.2],
      [90, 22.9, 8, 2.2],
      [102, 22.9, 8, 2.2],
      [90, 17.9, 20, 2.2],
    ]);
    // Eight trigrams: 12 solid lines (one rect each) and 12 broken ones (two each).
    expect(rects).toHaveLength(36);
    const kan = rects.filter(([, y]) => Number(y) > 160);
    expect(kan).toEqual([
      [90, 179.9, 8, 2.2],
      [102, 179.9, 8, 2.2],
      [90, 174.9, 20, 2.2],
      [90, 169.9, 8, 2.2],
      [102, 169.9, 8, 2.2],
    ]);
  });

  it("lays the centre content over the middle only when given", () => {
    expect(elements(<TrigramRing size={72} />, "span")).toHaveLength(1);
    const ring = <TrigramRing size={116}>07</TrigramRing>;
    const [outer, centre] = elements(ring, "span");
    expect(outer?.style).toMatchObject({ width: 116, height: 116, position: "relative" });
    expect(centre).toMatchObject({
      children: "07",
      style: { position: "absolute", inset: 0, display: "flex", alignItems: "center", justifyContent: "center" },
    });
  });
});
