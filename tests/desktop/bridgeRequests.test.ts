// The page's calls travel as requests to the interface's own scheme: a text of any
// size and any characters arrives whole, and a request that is not the page's own
// bridge call is refused before any command runs.
import { readFileSync } from "node:fs";
import { join } from "node:path";
import { afterAll, beforeAll, describe, expect, test } from "vitest";
import { invokeInPage, workspaceShown } from "./pageScripts";
import { type HostSession, startHost } from "./webdriver";

const storeFile = (session: HostSession) => join(session.dataHome, "com.chengchuan.mingjian", "store.json");

/** A request to the scheme as any script of the page could make it: [status, body]. */
const request = `const [path, init, done] = arguments;
  fetch("lanxi://app" + path, init).then(
    async (response) => done([response.status, await response.text()]),
    (error) => done(["failed", String(error)]));`;

describe("calls as requests to the interface's scheme", () => {
  let host: HostSession;
  beforeAll(async () => {
    host = await startHost();
    await host.run(workspaceShown);
  });
  afterAll(async () => {
    await host?.close();
  });

  test("a notebook-sized text of any characters is saved and loaded back byte for byte", async () => {
    // Mostly three-byte characters, so the body outgrows the size the host expects at first.
    const json = JSON.stringify({ records: ["鸟".repeat(400_000), '🐦\u0000"\\\u2028'.repeat(2_000), "a".repeat(100_000)] });
    expect(await host.run(invokeInPage, "save_store", { json })).toEqual(["ok", null]);
    expect(readFileSync(storeFile(host), "utf8")).toBe(json);
    expect(await host.run(invokeInPage, "load_store", {})).toEqual(["ok", json]);
  });

  test("long texts sent as changes of the one before land whole, also when two cross on the way", async () => {
    // Each text shares most of its start and end with the one before; the changes sit
    // next to surrogate pairs, so a split inside a pair would show.
    const base = "鸟".repeat(40_000) + "🐦".repeat(20_000) + "a".repeat(30_000);
    const texts = [base, base.replace("🐦🐦", "🐦x🐦"), base.slice(0, 40_000) + "🐤" + base.slice(40_002), base + "尾"];
    for (const text of texts) {
      const json = JSON.stringify([text]);
      expect(await host.run(invokeInPage, "save_store", { json })).toEqual(["ok", null]);
      expect(readFileSync(storeFile(host), "utf8")).toBe(json);
    }
    // Two saves at once both start from the same kept text: the host takes the first
    // as a change and has the second sent whole again; a change then follows the second.
    const [first, second, third] = ["甲", "乙", "丙"].map((mark) => JSON.stringify([base.slice(0, 60_000) + mark + base.slice(60_000)]));
    const both = `const [first, second, done] = arguments;
      const save = (json) => window.lanxiHost.invoke("save_store", { json }).then(() => "ok", (error) => error.message);
      Promise.all([save(first), save(second)]).then(done);`;
    expect(await host.run(both, first, second)).toEqual(["ok", "ok"]);
    expect(readFileSync(storeFile(host), "utf8")).toBe(second);
    expect(await host.run(invokeInPage, "save_store", { json: third })).toEqual(["ok", null]);
    expect(readFileSync(storeFile(host), "utf8")).toBe(third);
  });

  test("a long text given in parts lands whole, as a change of the one before or whole again", async () => {
    const saveParts = `const [parts, done] = arguments;
      window.lanxiHost.invoke("save_store", { json: window.lanxiHost.joined(parts) }).then(() => done("ok"), (error) => done(error.message));`;
    const block = (mark: string) => mark + "鸟".repeat(20_000) + "a".repeat(20_000);
    // The third part ends inside a surrogate pair that the fourth completes; the
    // first change is in that pair (🐦 becomes 🐤), so a split inside it would show.
    const first = ['["', block("甲"), "🐦".repeat(5_000) + "\ud83d", "\udc26" + block("乙"), '"]'];
    const changed = "\udc24" + block("丙");
    const lists = [
      first,
      [first[0], first[1], first[2], changed, first[4]],
      [first[0], block("丁"), first[2], changed, "", first[4]],
      [first[0], block("丁"), first[2], changed, '","尾"]'],
      // The last part, a change of its own, begins with the second half of a pair the part before ends.
      [first[0], block("丁"), first[2], changed + "\ud83d", '\udc26","尾"]'],
      [first[0], block("戊"), first[2], changed + "\ud83d", '\udc24","尾"]'],
    ];
    for (const parts of lists) {
      expect(await host.run(saveParts, parts)).toBe("ok");
      expect(readFileSync(storeFile(host), "utf8")).toBe(parts.join(""));
    }
    // A plain text after parts, and parts after a plain text.
    const plain = JSON.stringify([block("戊")]);
    expect(await host.run(invokeInPage, "save_store", { json: plain })).toEqual(["ok", null]);
    expect(readFileSync(storeFile(host), "utf8")).toBe(plain);
    expect(await host.run(saveParts, first)).toBe("ok");
    expect(readFileSync(storeFile(host), "utf8")).toBe(first.join(""));
  });

  test("a request without the page's caller mark, or one that is not a POST, is refused and changes nothing", async () => {
    expect(await host.run(invokeInPage, "save_store", { json: '["page"]' })).toEqual(["ok", null]);
    const forged = { method: "POST", headers: { "X-Lanxi-Args": "%7B%7D", "X-Lanxi-Body": "json" }, body: '["forged"]' };
    expect(await host.run(request, "/.bridge/save_store", forged)).toEqual([500, "拒绝调用：消息不是来自本程序的主页面"]);
    expect(await host.run(request, "/.bridge/load_store", { method: "GET" })).toEqual([500, "无效的调用：应为带参数的 POST 请求"]);
    expect(readFileSync(storeFile(host), "utf8")).toBe('["page"]');
  });
});
