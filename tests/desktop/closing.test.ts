import { readFileSync } from "node:fs";
import { join } from "node:path";
import { afterEach, beforeAll, expect, test } from "vitest";
import { bundleModule } from "./bundle";
import { currentHash, workspaceShown } from "./pageScripts";
import { type HostSession, startHost } from "./webdriver";
import { closeLikeWindowManager, windowsTitled } from "./windowSystem";

const storedContents = (session: HostSession): string[] =>
  (JSON.parse(readFileSync(join(session.dataHome, "com.chengchuan.mingjian", "store.json"), "utf8")) as { records: { content: string }[] }).records.map(
    (record) => record.content,
  );

/**
 * Two changes through the record layer, one right behind the other and neither
 * awaited: the second write waits in the desktop back end's queue behind the first.
 * `then` runs in the page once both are under way.
 */
const twoQuickChanges = (records: string, then: string) => `const [first, second, done] = arguments;
  ${records}
  const input = (content, shu) => ({ content, shu, occurred_at: null, occurred_precision: "day", derivation: null });
  void lanxiRecords.saveRecord(input(first, 1));
  void lanxiRecords.saveRecord(input(second, 2));
  done(null);
  ${then}`;

let records: string;
let host: HostSession | undefined;
beforeAll(async () => {
  records = await bundleModule("interface/data/records.ts", "lanxiRecords");
});
afterEach(async () => {
  await host?.close();
  host = undefined;
});

test("closing the window right after two quick changes waits until both are in store.json, then ends the program", async () => {
  host = await startHost();
  await host.run(workspaceShown);
  const [window] = windowsTitled("澄川札记");
  expect(window).toBeDefined();
  await host.run(twoQuickChanges(records, ""), "关窗前的第一条", "关窗前的第二条");
  await closeLikeWindowManager(window ?? 0);
  expect(await host.ended(15_000)).toBe(true);
  expect(storedContents(host)).toEqual(expect.arrayContaining(["关窗前的第一条", "关窗前的第二条"]));
});

test("a reload right after two quick changes comes once both are in store.json", async () => {
  host = await startHost();
  await host.run(workspaceShown);
  await host.run(twoQuickChanges(records, "window.reloadedAway = true; location.reload();"), "重载前的第一条", "重载前的第二条");
  // The page that comes back (the old one's mark gone) shows the workspace again, read from store.json.
  const reloaded = `const done = arguments[0];
    const poll = () => (!window.reloadedAway && document.querySelector(".pc-workspace") ? done(true) : setTimeout(poll, 50));
    poll();`;
  // A script still running in the old page as it goes away ends in an error: ask the new one.
  let shown = false;
  for (const until = Date.now() + 15_000; !shown && Date.now() < until;) shown = await host.run<boolean>(reloaded).catch(() => false);
  expect(shown).toBe(true);
  expect(await host.run(currentHash)).toBe("#/pc");
  expect(storedContents(host)).toEqual(expect.arrayContaining(["重载前的第一条", "重载前的第二条"]));
});

test("a page that never finishes keeps its window only for a bounded time", async () => {
  host = await startHost();
  await host.run(workspaceShown);
  const [window] = windowsTitled("澄川札记");
  // Kept reachable: WebKit answers a call whose promise was collected at once.
  await host.run(`const done = arguments[0];
    window.neverDone = new Promise(() => undefined);
    window.lanxiHost.beforeClose(() => window.neverDone);
    done(null);`);
  await closeLikeWindowManager(window ?? 0);
  // The page is asked first: the window stays while it might still answer …
  expect(await host.ended(1000)).toBe(false);
  expect(windowsTitled("澄川札记")).toContain(window);
  // … and closes once the wait is over.
  expect(await host.ended(15_000)).toBe(true);
});
