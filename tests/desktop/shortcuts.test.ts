// The workspace's keyboard shortcuts, pressed as real keys through the X server.
import { afterAll, beforeAll, describe, expect, test } from "vitest";
import { clickButton, openSheets, waitForText } from "./pageScripts";
import { type HostSession, startHost } from "./webdriver";
import { focusWindow, waitFor, windowsTitled, xdotool } from "./windowSystem";

function press(...keys: string[]): void {
  xdotool("key", "--clearmodifiers", ...keys);
}

/** A host of the describe block's own, its window focused for the keys; the function answers it inside the tests. */
function focusedHost(): () => HostSession {
  let host: HostSession;
  beforeAll(async () => {
    host = await startHost();
    await focusWindow(host);
  });
  afterAll(async () => {
    await host?.close();
  });
  return () => host;
}

/** Ctrl+N, then `text` typed into the compose sheet's text field. */
async function composeWith(host: HostSession, text: string): Promise<void> {
  press("ctrl+n");
  expect(await host.run(openSheets)).toEqual(["新增记录"]);
  await host.run(`const done = arguments[0]; document.querySelector("[role=dialog] textarea").focus(); done(null);`);
  xdotool("type", "--delay", "30", text);
}

/** Clicks 不保存 once the script has answered (the window closes on it, taking the page along) and waits for the window to go. */
async function dontSaveAndClose(host: HostSession): Promise<void> {
  await host.run(`const done = arguments[0];
      const button = [...document.querySelectorAll("button")].find((candidate) => candidate.textContent.trim() === "不保存");
      setTimeout(() => button.click(), 100);
      done(null);`);
  await waitFor(() => windowsTitled("澄川札记").length === 0, "the window to close");
}

describe("the workspace's shortcuts", () => {
  const session = focusedHost();

  test("the controls' tooltips name them", async () => {
    const host = session();
    const titles = await host.run<(string | null)[]>(`const done = arguments[0];
      const add = [...document.querySelectorAll("button")].find((button) => button.textContent.trim() === "新增记录");
      done([add?.getAttribute("title") ?? null, document.querySelector(".pc-data .search-bar")?.getAttribute("title") ?? null]);`);
    expect(titles).toEqual(["新增记录（Ctrl+N）", "打开号码搜索（Ctrl+F 或 /）"]);
  });

  test("Ctrl+N opens 新增记录, where / is a character; Escape closes it as before", async () => {
    const host = session();
    await composeWith(host, "a/b");
    expect(await host.run(`arguments[0](document.querySelector("[role=dialog] textarea").value)`)).toBe("a/b");
    expect(await host.run(openSheets)).toEqual(["新增记录"]);
    // Another shortcut waits while a sheet is open.
    press("ctrl+f");
    expect(await host.run(openSheets)).toEqual(["新增记录"]);
    press("Escape");
    expect(await host.run(waitForText, ".dialog-message")).toBe("放弃未保存的修改？");
    expect(await host.run(clickButton, "放弃")).toBe(true);
    expect(await host.run(openSheets)).toEqual([]);
  });

  test.each([["ctrl+f"], ["slash"]])("%s opens the records' search, from another section too", async (key) => {
    const host = session();
    expect(await host.run(clickButton, "经藏")).toBe(true);
    press(key);
    expect(await host.run(openSheets)).toEqual(["按号码查找"]);
    expect(await host.run(`arguments[0](document.querySelectorAll(".pc-data").length)`)).toBe(1);
    press("Escape");
    expect(await host.run(openSheets)).toEqual([]);
  });

  test("Ctrl+W with unsaved input asks first, as the leave guard does; 不保存 closes the window", async () => {
    const host = session();
    await composeWith(host, "unsaved");
    press("ctrl+w");
    expect(await host.run(waitForText, ".dialog-message")).toBe("还有未保存的修改，是否保存？");
    expect(windowsTitled("澄川札记")).toHaveLength(1);
    await dontSaveAndClose(host);
  });
});

describe("Ctrl+W while the leave question of a section change is open", () => {
  const session = focusedHost();

  test("is answered by that one question: 不保存 leaves the section and closes the window, asking nothing more", async () => {
    const host = session();
    await composeWith(host, "unsaved");
    expect(await host.run(clickButton, "推算")).toBe(true);
    expect(await host.run(waitForText, ".dialog-message")).toBe("还有未保存的修改，是否保存？");
    press("ctrl+w");
    expect(await host.run(openSheets)).toEqual(["新增记录", "请确认"]);
    await dontSaveAndClose(host);
  });
});
