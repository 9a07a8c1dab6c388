import { readFileSync } from "node:fs";
import { join } from "node:path";
import { afterEach, beforeAll, describe, expect, test } from "vitest";
import { bundleModule } from "./bundle";
import { clickButton, currentHash, openSheets, typeInto, waitForText, workspaceShown } from "./pageScripts";
import { gone, type HostSession, startHost } from "./webdriver";
import { closeLikeWindowManager } from "./windowClose";
import { focusWindow, windowsTitled, xdotool } from "./windowSystem";

const storedContents = (session: HostSession): string[] =>
  (JSON.parse(readFileSync(join(session.dataHome, "com.chengchuan.mingjian", "store.json"), "utf8")) as { records: { content: string }[] }).records.map(
    (record) => record.content,
  );

/**
 * Changes through the record layer, one right behind the other and none awaited:
 * all but the first wait in the desktop back end's queue. `then` runs in the page
 * once they are all under way.
 */
const quickChanges = (records: string, then: string) => `const [contents, done] = arguments;
  ${records}
  const input = (content, shu) => ({ content, shu, occurred_at: null, occurred_precision: "day", derivation: null });
  contents.forEach((content, index) => void lanxiRecords.saveRecord(input(content, index % 101)));
  done(null);
  ${then}`;

/** A page whose finish never comes. Kept reachable: WebKit answers a call whose promise was collected at once. */
const neverFinishing = `const done = arguments[0];
  window.neverDone = new Promise(() => undefined);
  window.lanxiHost.beforeClose(() => window.neverDone);
  done(null);`;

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
  await host.run(quickChanges(records, ""), ["关窗前的第一条", "关窗前的第二条"]);
  await closeLikeWindowManager(Number(window ?? 0));
  expect(await host.ended(15_000)).toBe(true);
  expect(storedContents(host)).toEqual(expect.arrayContaining(["关窗前的第一条", "关窗前的第二条"]));
});

test("a reload right after two quick changes comes once both are in store.json", async () => {
  host = await startHost();
  await host.run(workspaceShown);
  await host.run(quickChanges(records, "window.reloadedAway = true; location.reload();"), ["重载前的第一条", "重载前的第二条"]);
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
  await host.run(neverFinishing);
  await closeLikeWindowManager(Number(window ?? 0));
  // The page is asked first: the window stays while it might still answer …
  expect(await host.ended(1000)).toBe(false);
  expect(windowsTitled("澄川札记")).toContain(window);
  // … and closes once the wait is over.
  expect(await host.ended(15_000)).toBe(true);
});

describe("a signal to the program's process (kill, pkill)", () => {
  // Enough changes that their writes (each one synced to disk) are still queued when the signal comes.
  test.each(["SIGTERM", "SIGINT", "SIGHUP"] as const)(
    "%s right after 30 quick changes waits until all are in store.json, then ends the program",
    async (signal) => {
      host = await startHost();
      await host.run(workspaceShown);
      const contents = Array.from({ length: 30 }, (_, index) => `${signal} 前的第 ${index + 1} 条`);
      await host.run(quickChanges(records, ""), contents);
      host.signal(signal);
      expect(await host.ended(15_000)).toBe(true);
      expect(storedContents(host)).toEqual(expect.arrayContaining(contents));
    },
  );

  test("a page that never finishes keeps the program only for a bounded time", async () => {
    host = await startHost();
    await host.run(workspaceShown);
    await host.run(neverFinishing);
    host.signal("SIGTERM");
    expect(await host.ended(1000)).toBe(false);
    expect(await host.ended(15_000)).toBe(true);
  });

  // systemd ends a session's processes with SIGTERM and a SIGHUP right behind it; a shell
  // whose terminal closed passes its SIGHUP on to a job that may have had one already.
  test.each([
    ["SIGTERM", "SIGTERM", "ends the program at once"],
    ["SIGINT", "SIGINT", "ends the program at once"],
    ["SIGHUP", "SIGTERM", "ends the program at once"],
    ["SIGTERM", "SIGHUP", "still waits for the page"],
    ["SIGHUP", "SIGHUP", "still waits for the page"],
  ] as const)("%s, then %s while the page finishes: %s", async (first, second, outcome) => {
    const atOnce = outcome === "ends the program at once";
    host = await startHost();
    await host.run(workspaceShown);
    await host.run(neverFinishing);
    host.signal(first);
    expect(await host.ended(500)).toBe(false);
    host.signal(second);
    expect(await host.ended(atOnce ? 1000 : 500)).toBe(atOnce);
    // One that does not end it at once still ends it once the wait is over.
    if (!atOnce) expect(await host.ended(15_000)).toBe(true);
  });
});

describe("a signal that reaches WebKit's processes too", () => {
  // Ctrl+C in a terminal and a closed terminal's SIGHUP go to the whole process group;
  // systemd stopping a session or a service sends its SIGTERM to each of its processes.
  test.each([
    { signal: "SIGTERM", to: "the whole process group" },
    { signal: "SIGINT", to: "the whole process group" },
    { signal: "SIGTERM", to: "each of the program's processes at once" },
  ] as const)(
    "$signal to $to right after 30 quick changes waits until all are in store.json; WebKit's processes end with the program",
    async ({ signal, to }) => {
      host = await startHost();
      await host.run(workspaceShown);
      const processes = host.processes();
      expect(processes.length).toBeGreaterThanOrEqual(3);
      const contents = Array.from({ length: 30 }, (_, index) => `${signal} ${to} 前的第 ${index + 1} 条`);
      await host.run(quickChanges(records, ""), contents);
      if (to === "the whole process group") host.signal(signal, "group");
      else for (const pid of processes) process.kill(pid, signal);
      expect(await host.ended(15_000)).toBe(true);
      expect(storedContents(host)).toEqual(expect.arrayContaining(contents));
      expect(await gone(processes, 5000)).toBe(true);
    },
  );

  test("WebKit's processes end when the program is killed outright", async () => {
    host = await startHost();
    await host.run(workspaceShown);
    const processes = host.processes();
    expect(processes.length).toBeGreaterThanOrEqual(3);
    host.signal("SIGKILL");
    expect(await host.ended(1000)).toBe(true);
    expect(await gone(processes, 5000)).toBe(true);
  });
});

describe("the window's close button with unsaved input in 新增记录", () => {
  const QUESTION = "还有未保存的修改，是否保存？";
  const description = "[role=dialog] .compose-description";

  /** Opens 新增记录 in the workspace and types into it, as far as the form is filled. */
  async function typeUnsaved(session: HostSession, text: string, number?: string): Promise<number> {
    const window = Number(await focusWindow(session));
    expect(await session.run(clickButton, "新增记录")).toBe(true);
    expect(await session.run(typeInto, description, text)).toBe(true);
    if (number !== undefined) expect(await session.run(typeInto, "[role=dialog] .number-box", number)).toBe(true);
    return window;
  }

  /** Clicks a button of the leave question once the script has answered: the window may close on it, taking the page along. */
  const answerLater = `const [label, done] = arguments;
    const button = [...document.querySelectorAll("button")].find((candidate) => candidate.textContent.trim() === label);
    if (button) setTimeout(() => button.click(), 100);
    done(Boolean(button));`;

  test("asks the leave question once and keeps the window; Escape keeps the text, 不保存 then closes without saving it", async () => {
    host = await startHost();
    const window = await typeUnsaved(host, "关窗时还没存的一条");
    await closeLikeWindowManager(window);
    expect(await host.run(waitForText, ".dialog-message")).toBe(QUESTION);
    // A second close while the question is up asks nothing more.
    await closeLikeWindowManager(window);
    expect(await host.run(openSheets)).toEqual(["新增记录", "请确认"]);
    expect(await host.ended(1000)).toBe(false);
    expect(windowsTitled("澄川札记")).toContain(String(window));

    xdotool("key", "--clearmodifiers", "Escape");
    expect(await host.run(openSheets)).toEqual(["新增记录"]);
    expect(await host.run(`const [selector, done] = arguments; done(document.querySelector(selector)?.value)`, description)).toBe("关窗时还没存的一条");
    expect(await host.ended(500)).toBe(false);

    // The next close asks again; 不保存 closes through the ordinary way, which asks nothing more.
    await closeLikeWindowManager(window);
    expect(await host.run(waitForText, ".dialog-message")).toBe(QUESTION);
    expect(await host.run(answerLater, "不保存")).toBe(true);
    expect(await host.ended(15_000)).toBe(true);
    expect(storedContents(host)).not.toContain("关窗时还没存的一条");
  });

  test("保存并离开 saves the record into store.json and closes the window", async () => {
    host = await startHost();
    const window = await typeUnsaved(host, "关窗时保存的一条", "7");
    await closeLikeWindowManager(window);
    expect(await host.run(waitForText, ".dialog-message")).toBe(QUESTION);
    expect(await host.run(answerLater, "保存并离开")).toBe(true);
    expect(await host.ended(15_000)).toBe(true);
    expect(storedContents(host)).toContain("关窗时保存的一条");
  });

  test("an untouched 新增记录 holds nothing unsaved: the window closes as before", async () => {
    host = await startHost();
    const window = Number(await focusWindow(host));
    expect(await host.run(clickButton, "新增记录")).toBe(true);
    expect(await host.run(openSheets)).toEqual(["新增记录"]);
    await closeLikeWindowManager(window);
    expect(await host.ended(15_000)).toBe(true);
  });
});
