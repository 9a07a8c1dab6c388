/**
 * The canonical JSON text of a JSON value: no white space, object keys in code point
 * order, members with an absent value left out, absent values elsewhere written as null,
 * and numbers in the shortest form that reads back as the same double.
 * Fails with "canonicalJson 不支持非有限数值" or "canonicalJson 不支持的类型：{type}".
 *
 * @example
 *   canonicalJson({ b: [1.2, undefined], a: "é\n", c: undefined }); // '{"a":"é\\n","b":[1.2,null]}'
 */
export function canonicalJson(value: unknown): string;
