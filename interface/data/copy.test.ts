import { describe, expect, it } from "vitest";
import { storedRecord } from "../../tests/fixtures/records";
import { deepCopy } from "./copy";

describe("deepCopy", () => {
  it("shares nothing changeable with its source, nested lists and objects included", () => {
    const source = { ...storedRecord({ tag_ids: ["tag.1"] }), extra: { inner: { n: 1 } } };
    const copy = deepCopy(source);
    copy.tag_ids.push("tag.2");
    copy.extra.inner.n = 2;
    expect([source.tag_ids, source.extra.inner.n]).toEqual([["tag.1"], 1]);
    expect(copy).not.toBe(source);
  });

  it("keeps a member named __proto__ as a member instead of a prototype", () => {
    const source = JSON.parse('{"__proto__":{"shu":7},"id":"rec.a"}') as object;
    const copy = deepCopy(source);
    expect(Object.getPrototypeOf(copy)).toBe(Object.prototype);
    expect(JSON.stringify(copy)).toBe(JSON.stringify(source));
  });
});
