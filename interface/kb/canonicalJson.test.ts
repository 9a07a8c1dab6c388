import { describe, expect, it } from "vitest";
import fc from "fast-check";
import { canonicalJson } from "./canonicalJson.js";

describe("canonicalJson", () => {
  it.each([
    ["null", null, "null"],
    ["quote and backslash", 'a"b\\c', '"a\\"b\\\\c"'],
    ["short escapes", "\b\f\n\r\t", '"\\b\\f\\n\\r\\t"'],
    ["other control characters in lowercase hex", "\u0000\u001f\u000b", '"\\u0000\\u001f\\u000b"'],
    ["non-ASCII, DEL and line separators as themselves", "乾☰䷀😀\u007f\u2028", '"乾☰䷀😀\u007f\u2028"'],
    ["a lone surrogate as itself", "\ud800", '"\ud800"'],
    ["integral number", 144, "144"],
    ["integral double", 1.0, "1"],
    ["negative zero", -0, "0"],
    ["fraction", 1.2, "1.2"],
    ["another fraction", 0.8, "0.8"],
    ["shortest round trip", 0.1 + 0.2, "0.30000000000000004"],
    ["large integral without exponent", 1e20, "100000000000000000000"],
    ["exponent from 1e21", 1e21, "1e+21"],
    ["small plain decimal", 0.000001, "0.000001"],
    ["exponent below 1e-6", 1e-7, "1e-7"],
    ["negative", -2.5e-8, "-2.5e-8"],
    ["true", true, "true"],
    ["false", false, "false"],
    ["absent at the top level", undefined, "null"],
    ["absent inside an array", [1, undefined, 2], "[1,null,2]"],
    ["hole in a sparse array", [1, , 3], "[1,null,3]"], // eslint-disable-line no-sparse-arrays -- the hole is the case under test.
    ["nested arrays without spaces", [[], [[1]], "x"], '[[],[[1]],"x"]'],
    ["empty object", {}, "{}"],
    ["keys sorted, absent members dropped", { b: 1, a: { d: undefined, c: null } }, '{"a":{"c":null},"b":1}'],
    ["shorter prefix first", { ab: 1, a: 2, "": 3 }, '{"":3,"a":2,"ab":1}'],
    ["code point order above U+FFFF", { "\uffff": 1, "😀": 2, "\ue000": 3 }, '{"\ue000":3,"\uffff":1,"😀":2}'],
    ["escaped keys", { "a\nb": 1 }, '{"a\\nb":1}'],
    ["object without prototype", Object.assign(Object.create(null) as object, { z: 1 }), '{"z":1}'],
  ])("%s", (_name, value, expected) => {
    expect(canonicalJson(value)).toBe(expected);
  });

  it.each([
    [Number.NaN, "canonicalJson 不支持非有限数值"],
    [Number.POSITIVE_INFINITY, "canonicalJson 不支持非有限数值"],
    [[-Infinity], "canonicalJson 不支持非有限数值"],
    [10n, "canonicalJson 不支持的类型：bigint"],
    [Symbol("x"), "canonicalJson 不支持的类型：symbol"],
    [{ f: () => 1 }, "canonicalJson 不支持的类型：function"],
    [new Date(0), "canonicalJson 不支持的类型：Date"],
    [new Map(), "canonicalJson 不支持的类型：Map"],
  ])("refuses %s", (value, message) => {
    expect(() => canonicalJson(value)).toThrow(new Error(message));
  });

  it("reads back as the same JSON value", () => {
    fc.assert(
      fc.property(fc.jsonValue({ stringUnit: "binary" }), (value) => {
        // The round trip through JSON.stringify only turns -0 into 0, as canonicalJson does.
        expect(JSON.parse(canonicalJson(value))).toEqual(JSON.parse(JSON.stringify(value)));
      }),
    );
  });

  it("matches JSON.stringify of the key-sorted value when no key needs code point order", () => {
    const sortKeys = (value: unknown): unknown => {
      if (Array.isArray(value)) return value.map(sortKeys);
      if (value === null || typeof value !== "object") return value;
      const entries = Object.entries(value).sort(([a], [b]) => (a < b ? -1 : a > b ? 1 : 0));
      return Object.fromEntries(entries.map(([key, item]) => [key, sortKeys(item)]));
    };
    // Basic-plane texts without surrogates: here code unit order and code point order agree,
    // and JSON.stringify escapes nothing that canonicalJson writes as itself.
    const bmpUnit = fc.integer({ min: 0, max: 0xd7ff }).map((code) => String.fromCharCode(code));
    fc.assert(
      fc.property(fc.jsonValue({ stringUnit: bmpUnit }), (object) => {
        expect(canonicalJson(object)).toBe(JSON.stringify(sortKeys(object)));
      }),
    );
  });

  it("orders any keys by code point, characters above U+FFFF included", () => {
    const codePoints = (key: string) => Array.from(key, (character) => character.codePointAt(0) ?? 0);
    const byCodePoint = (a: string, b: string) => {
      const x = codePoints(a);
      const y = codePoints(b);
      for (let i = 0; i < Math.min(x.length, y.length); i += 1) {
        if (x[i] !== y[i]) return (x[i] ?? 0) - (y[i] ?? 0);
      }
      return x.length - y.length;
    };
    // Mix low characters, the top of the basic plane and astral ones so the two orders disagree.
    const unit = fc.oneof(
      fc.constantFrom("a", "b"),
      fc.integer({ min: 0xe000, max: 0xffff }).map((code) => String.fromCharCode(code)),
      fc.integer({ min: 0x10000, max: 0x10ffff }).map((code) => String.fromCodePoint(code)),
    );
    const keys = fc.uniqueArray(fc.string({ unit, maxLength: 4 }), { maxLength: 12 });
    fc.assert(
      fc.property(keys, (list) => {
        const object = Object.fromEntries(list.map((key, index) => [key, index]));
        // The keys are read from the text: JSON.parse would list integer-like keys first.
        const written = [...canonicalJson(object).matchAll(/"([^"]*)":/g)].map((match) => match[1]);
        expect(written).toEqual([...list].sort(byCodePoint));
      }),
    );
  });

  it("writes every finite double in a form that reads back exactly", () => {
    fc.assert(
      fc.property(fc.double({ noNaN: true, noDefaultInfinity: true }), (number) => {
        const text = canonicalJson(number);
        expect(Number(text)).toBe(number === 0 ? 0 : number);
        // Plain decimal in [1e-6, 1e21); exponent form outside it.
        const magnitude = Math.abs(number);
        const exponential = magnitude !== 0 && (magnitude >= 1e21 || magnitude < 1e-6);
        expect(/e[+-]\d+$/.test(text)).toBe(exponential);
      }),
    );
  });
});
