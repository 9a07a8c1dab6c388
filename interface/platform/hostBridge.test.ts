import { describe, expect, test } from "vitest";
import { invokeHost, type LanxiHost } from "./hostBridge";

/** A host that records what reaches it and answers null. */
function recordingHost(): LanxiHost & { calls: [string, unknown][] } {
  const calls: [string, unknown][] = [];
  return { calls, invoke: (command, args) => (calls.push([command, args]), Promise.resolve(null)), joined: (parts) => parts.join("") };
}

const cyclic: { [key: string]: unknown } = { name: "a" };
cyclic.self = cyclic;
const deep = JSON.parse("[".repeat(40) + "]".repeat(40)) as unknown;

describe("invokeHost", () => {
  test.each([
    ["a function", { json: () => "[]" }, "json（函数）"],
    ["a symbol", { path: Symbol("p") }, "path（符号）"],
    ["a BigInt", { rid: 1n }, "rid（BigInt 数值）"],
    ["NaN", { rid: Number.NaN }, "rid（非有限数字 NaN）"],
    ["Infinity deep inside", { filters: [{ name: "x", extensions: [Infinity] }] }, "filters[0].extensions[0]（非有限数字 Infinity）"],
    ["a class instance", { when: new Date(0) }, "when（Date 对象）"],
    ["a map", { headers: new Map() }, "headers（Map 对象）"],
    ["undefined inside an array", { filters: [undefined] }, "filters[0]（undefined）"],
    ["a cycle", { args: cyclic }, "args.self（引用了自身）"],
    ["deep nesting", { filters: deep }, "（嵌套超过 32 层）"],
  ])("refuses %s before the host sees it", async (_name, args, where) => {
    const host = recordingHost();
    const refused = invokeHost(host, "save_store", args);
    await expect(refused).rejects.toThrow("命令 save_store 的参数不是纯 JSON 数据：");
    await expect(refused).rejects.toThrow(where);
    expect(host.calls).toEqual([]);
  });

  test("passes plain JSON on unchanged, with left-out members as undefined", async () => {
    const host = recordingHost();
    const shared = { name: "JSON", extensions: ["json"] };
    const args = { title: undefined, filters: [shared, shared], multiple: false, rid: 3, nothing: null, bare: Object.create(null) as object };
    await expect(invokeHost(host, "dialog.open", args)).resolves.toBeNull();
    await invokeHost(host, "load_store");
    expect(host.calls).toEqual([
      ["dialog.open", args],
      ["load_store", undefined],
    ]);
  });
});
