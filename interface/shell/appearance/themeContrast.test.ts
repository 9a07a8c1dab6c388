import { readFileSync } from "node:fs";
import { describe, expect, test } from "vitest";

// The colour pairs of every theme, computed from the tokens as theme.css states them:
// what the browser check cannot see (hover fills, the focus ring, text on the page's
// glow, states that are not on screen during a test) holds here too.

const css = readFileSync(new URL("./theme.css", import.meta.url), "utf8").replace(/\/\*[\s\S]*?\*\//g, "");

/** The declarations in force under `data-theme` = theme: the plain root first, the theme's own block over it. */
function tokensOf(theme: string): Map<string, string> {
  const plain = new Map<string, string>();
  const own = new Map<string, string>();
  for (const [, selectors = "", body = ""] of css.matchAll(/([^{}]+)\{([^{}]*)\}/g)) {
    const list = selectors.split(",").map((selector) => selector.trim());
    const target = list.includes(`:root[data-theme="${theme}"]`) ? own : list.includes(":root") ? plain : undefined;
    if (!target) continue;
    for (const [, name = "", value = ""] of body.matchAll(/(--[\w-]+)\s*:\s*([^;]+);/g)) target.set(name, value.trim());
  }
  return new Map([...plain, ...own]);
}

type Rgba = [number, number, number, number];

function parseHex(text: string): Rgba {
  let digits = text.slice(1);
  if (digits.length <= 4) digits = [...digits].map((digit) => digit + digit).join("");
  const [red, green, blue, alpha = 255] = (digits.match(/../g) ?? []).map((pair) => parseInt(pair, 16));
  return [red ?? 0, green ?? 0, blue ?? 0, alpha / 255];
}

/** Splits at the commas of one level (not those inside parentheses). */
function topLevelParts(text: string): string[] {
  const parts: string[] = [];
  let depth = 0;
  let start = 0;
  for (let index = 0; index < text.length; index++) {
    if (text[index] === "(") depth++;
    else if (text[index] === ")") depth--;
    else if (text[index] === "," && depth === 0) {
      parts.push(text.slice(start, index).trim());
      start = index + 1;
    }
  }
  return [...parts, text.slice(start).trim()];
}

/** A colour value of the tokens: a hex colour, `var(--name)` or `color-mix(in srgb, A p%, B)`. */
function colourOf(value: string, tokens: Map<string, string>): Rgba {
  const text = resolve(value, tokens);
  if (text.startsWith("#")) return parseHex(text);
  const mix = /^color-mix\(in srgb,(.*)\)$/.exec(text);
  if (mix?.[1]) {
    const [first = "", second = ""] = topLevelParts(mix[1]);
    const [, colour = first, share = "50%"] = /^(.*?)\s+(\d+(?:\.\d+)?%)$/.exec(first) ?? [];
    const part = Number.parseFloat(share) / 100;
    const a = colourOf(colour, tokens);
    const b = colourOf(second, tokens);
    return [0, 1, 2, 3].map((channel) => (a[channel] ?? 0) * part + (b[channel] ?? 0) * (1 - part)) as Rgba;
  }
  throw new Error(`not a colour: ${value}`);
}

/** Replaces every `var(--name)` by the token's value. */
function resolve(value: string, tokens: Map<string, string>): string {
  return value.replace(/var\((--[\w-]+)\)/g, (_, name: string) => {
    const found = tokens.get(name);
    if (found === undefined) throw new Error(`no token ${name}`);
    return resolve(found, tokens);
  });
}

function over(top: Rgba, below: Rgba): Rgba {
  const alpha = top[3];
  return [0, 1, 2].map((channel) => (top[channel] ?? 0) * alpha + (below[channel] ?? 0) * (1 - alpha)).concat(1) as Rgba;
}

function luminance(colour: Rgba): number {
  const linear = (channel: number) => {
    const value = channel / 255;
    return value <= 0.04045 ? value / 12.92 : ((value + 0.055) / 1.055) ** 2.4;
  };
  return 0.2126 * linear(colour[0]) + 0.7152 * linear(colour[1]) + 0.0722 * linear(colour[2]);
}

/** The WCAG contrast ratio of a colour (composited) on a background (composited on the page colour). */
function contrast(foreground: Rgba, background: Rgba, page: Rgba): number {
  const below = over(background, page);
  const [light, dark] = [luminance(over(foreground, below)), luminance(below)].sort((a, b) => b - a);
  return ((light ?? 0) + 0.05) / ((dark ?? 0) + 0.05);
}

/** A colour as a token name, a literal hex colour, or a `color-mix(…)` over tokens. */
type Colour = string;
const tokenOrValue = (colour: Colour) => (colour.startsWith("--") ? `var(${colour})` : colour);
const kindText = (kind: string) => `color-mix(in srgb, var(${kind}) var(--kind-text-share), var(--text))`;

const surfaces = ["--bg", "--surface", "--surface-2"];
const everySurface = [...surfaces, "--surface-3"];

/** Each pair: the colour, the backgrounds it stands on (each laid over the page colour), the least ratio. */
const pairs: { what: string; colour: Colour; on: Colour[]; least: number }[] = [
  { what: "body text", colour: "--text", on: everySurface, least: 4.5 },
  { what: "secondary text", colour: "--text-2", on: everySurface, least: 4.5 },
  { what: "muted text", colour: "--text-3", on: [...everySurface, "--accent-soft"], least: 4.5 },
  { what: "accent text", colour: "--accent-text", on: [...surfaces, "--accent-soft"], least: 4.5 },
  { what: "danger text", colour: "--danger-text", on: surfaces, least: 4.5 },
  { what: "gold text", colour: "--gold", on: surfaces, least: 4.5 },
  { what: "number text", colour: "--num-color", on: surfaces, least: 4.5 },
  { what: "a search hit", colour: "--hit-text", on: ["--hit-bg"], least: 4.5 },
  { what: "text on the accent", colour: "--on-accent", on: ["--accent", "--accent-hover"], least: 4.5 },
  { what: "text on the danger fill", colour: "#fff", on: ["--danger"], least: 4.5 },
  { what: "the back-to-top caption", colour: "--backtop-fg", on: ["--backtop-bg"], least: 4.5 },
  { what: "a marked number", colour: "--on-draw", on: ["--draw-aomen", "--draw-hk", "--draw-dlt"], least: 4.5 },
  { what: "a marked 福术 number", colour: "--on-draw-fc", on: ["--draw-fc"], least: 4.5 },
  ...["--draw-aomen", "--draw-hk", "--draw-fc-ink", "--draw-dlt"].map((kind) => ({
    what: `${kind} text`,
    colour: kindText(kind),
    on: everySurface,
    least: 4.5,
  })),
  // A focus ring is not text: 3:1 against what it stands on (WCAG 1.4.11).
  { what: "the focus ring", colour: "--accent-text", on: everySurface, least: 3 },
];

describe.each(["shouhui", "jin", "zhi", "pu"])("the %s theme", (theme) => {
  const tokens = tokensOf(theme);
  const page = colourOf("var(--bg)", tokens);

  test("keeps every text pair at 4.5:1 (the focus ring at 3:1)", () => {
    const failing = pairs.flatMap(({ what, colour, on, least }) =>
      on.flatMap((background) => {
        const ratio = contrast(colourOf(tokenOrValue(colour), tokens), colourOf(tokenOrValue(background), tokens), page);
        return ratio < least ? [`${what} on ${background}: ${ratio.toFixed(2)} < ${least}`] : [];
      }),
    );
    expect(failing).toEqual([]);
  });
});

test("the tokens of a theme are read from its own block over the plain root", () => {
  expect(tokensOf("jin").get("--bg")).toBe("#0b0908");
  expect(tokensOf("jin").get("--draw-hk")).toBe("#0b7a4b");
  // The first theme's block is also the plain root's.
  expect(tokensOf("pu").get("--font-serif")).toBe("var(--font-song)");
  expect(contrast(parseHex("#000"), parseHex("#fff"), parseHex("#fff"))).toBeCloseTo(21, 5);
});
