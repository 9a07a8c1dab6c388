// Plain ES module (typed by canonicalJson.d.ts) so that the build tool in tools/ and the
// interface share this one implementation: the checksum must be computed the same way in both.

const shortEscapes = { '"': '\\"', "\\": "\\\\", "\b": "\\b", "\f": "\\f", "\n": "\\n", "\r": "\\r", "\t": "\\t" };

// Only the quotation mark, the backslash and control characters are escaped; everything
// else, lone surrogates and U+2028/U+2029 included, is written as itself.
// eslint-disable-next-line no-control-regex -- matching control characters is the point here.
const mustEscape = /["\\\u0000-\u001f]/g;

function escapeCharacter(character) {
  return shortEscapes[character] ?? `\\u${character.charCodeAt(0).toString(16).padStart(4, "0")}`;
}

function stringForm(text) {
  return `"${text.replace(mustEscape, escapeCharacter)}"`;
}

/**
 * Orders two texts by their Unicode code points. Plain `<` compares UTF-16 code units,
 * which puts U+E000–U+FFFF after the characters above U+FFFF; this comparison does not.
 */
function compareCodePoints(a, b) {
  let i = 0;
  let j = 0;
  while (i < a.length && j < b.length) {
    const x = a.codePointAt(i);
    const y = b.codePointAt(j);
    if (x !== y) return x < y ? -1 : 1;
    i += x > 0xffff ? 2 : 1;
    j += y > 0xffff ? 2 : 1;
  }
  return a.length - i - (b.length - j);
}

function typeName(value) {
  if (typeof value !== "object") return typeof value;
  return Object.prototype.toString.call(value).slice(8, -1);
}

function isPlainObject(value) {
  const prototype = Object.getPrototypeOf(value);
  return prototype === Object.prototype || prototype === null;
}

function arrayForm(array) {
  const parts = [];
  for (let i = 0; i < array.length; i += 1) parts.push(canonicalJson(array[i]));
  return `[${parts.join(",")}]`;
}

function objectForm(object) {
  const keys = Object.keys(object)
    .filter((key) => object[key] !== undefined)
    .sort(compareCodePoints);
  return `{${keys.map((key) => `${stringForm(key)}:${canonicalJson(object[key])}`).join(",")}}`;
}

/**
 * The canonical JSON text of a JSON value: no white space, object keys in code point
 * order, members with an absent value left out, absent values elsewhere written as null,
 * and numbers in the shortest form that reads back as the same double.
 *
 * @example
 *   canonicalJson({ b: [1.2, undefined], a: "é\n", c: undefined }); // '{"a":"é\\n","b":[1.2,null]}'
 */
export function canonicalJson(value) {
  if (value === null || value === undefined) return "null";
  switch (typeof value) {
    case "string":
      return stringForm(value);
    case "boolean":
      return value ? "true" : "false";
    case "number":
      if (!Number.isFinite(value)) throw new Error("canonicalJson 不支持非有限数值");
      // ECMAScript's Number-to-String is exactly the required form, and it writes -0 as "0".
      return String(value);
    case "object":
      if (Array.isArray(value)) return arrayForm(value);
      if (isPlainObject(value)) return objectForm(value);
  }
  throw new Error(`canonicalJson 不支持的类型：${typeName(value)}`);
}
