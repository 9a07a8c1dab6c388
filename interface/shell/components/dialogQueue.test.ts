import { describe, expect, it } from "vitest";
import { DISMISSED, DialogQueue, dialogKeyAction, dialogTexts, nextFocusIndex, type DialogFocus, type DialogKind, type KeyAction } from "./dialogQueue";

/** The shown request; a test that expects one fails here when there is none. */
function shown(queue: DialogQueue) {
  const request = queue.head();
  if (!request) throw new Error("no dialog is shown");
  return request;
}

describe("DialogQueue", () => {
  it("shows requests one at a time in arrival order, each caller getting its own answer", async () => {
    const queue = new DialogQueue();
    const first = queue.confirm("一");
    const second = queue.confirm("二");
    expect(queue.head()?.message).toBe("一");
    queue.finish(shown(queue), false);
    expect(queue.head()?.message).toBe("二");
    queue.finish(shown(queue), true);
    expect([await first, await second]).toEqual([false, true]);
    expect(queue.size).toBe(0);
  });

  it("answers a request once however often it is finished", async () => {
    const queue = new DialogQueue();
    const answer = queue.confirm("一");
    const later = queue.confirm("二");
    const request = shown(queue);
    queue.finish(request, true);
    queue.finish(request, false);
    expect(await answer).toBe(true);
    expect(queue.head()?.message).toBe("二");
    queue.finish(shown(queue), true);
    await later;
  });

  it("reads answers per kind: exact true, text or null, nothing", async () => {
    const queue = new DialogQueue();
    const confirmed = queue.confirm("?");
    queue.finish(shown(queue), "yes");
    const typed = queue.prompt("名字", "默认");
    expect(queue.head()?.defaultValue).toBe("默认");
    queue.finish(shown(queue), "");
    const dismissed = queue.prompt("名字");
    queue.finish(shown(queue), false);
    const alerted = queue.alert("好");
    queue.finish(shown(queue), true);
    expect([await confirmed, await typed, await dismissed, await alerted]).toEqual([false, "", null, undefined]);
  });

  it("a decision tells the cancel button from a dismissal, which confirm and prompt read as their no", async () => {
    const queue = new DialogQueue();
    const answers = [queue.decide("?"), queue.decide("?"), queue.decide("?"), queue.confirm("?"), queue.prompt("?")];
    for (const value of [true, false, DISMISSED, DISMISSED, DISMISSED]) queue.finish(shown(queue), value);
    expect(await Promise.all(answers)).toEqual(["main", "cancel", "dismissed", false, null]);
  });

  it("numbers requests from 0 and notifies subscribers", () => {
    const queue = new DialogQueue();
    let notified = 0;
    queue.subscribe(() => (notified += 1));
    void queue.alert("a");
    void queue.alert("b");
    expect(queue.head()?.id).toBe(0);
    queue.finish(shown(queue), undefined);
    expect(queue.head()?.id).toBe(1);
    expect(notified).toBe(3);
  });
});

describe("dialogTexts", () => {
  it.each<[DialogKind, object, object]>([
    ["confirm", {}, { title: "请确认", main: "确定", cancel: "取消", danger: false, flat: false }],
    ["prompt", {}, { title: "请输入", main: "确定", cancel: "取消", danger: false, flat: false }],
    ["alert", {}, { title: "提示", main: "知道了", cancel: null, danger: false, flat: false }],
    [
      "confirm",
      { title: "删除", confirmLabel: "删除", cancelLabel: "留着", danger: true, flat: true },
      { title: "删除", main: "删除", cancel: "留着", danger: true, flat: true },
    ],
    ["alert", { confirmLabel: "好", cancelLabel: "不", danger: true }, { title: "提示", main: "知道了", cancel: null, danger: false, flat: false }],
  ])("%s with %j", (kind, options, texts) => {
    expect(dialogTexts({ kind, options })).toEqual(texts);
  });
});

describe("dialogKeyAction", () => {
  const enter = { key: "Enter", isComposing: false, keyCode: 13 };
  it.each<[DialogKind, object, DialogFocus, KeyAction]>([
    ["confirm", { key: "Escape", isComposing: false, keyCode: 27 }, "main", "dismiss"],
    ["confirm", { key: "Escape", isComposing: false, keyCode: 27 }, "cancel", "dismiss"],
    ["alert", { key: "Escape", isComposing: false, keyCode: 27 }, "main", "dismiss"],
    ["confirm", enter, "cancel", "cancel"],
    ["prompt", enter, "cancel", "cancel"],
    ["confirm", enter, "main", "main"],
    ["confirm", enter, "other", "main"],
    ["alert", enter, "main", "main"],
    ["prompt", enter, "input", "main"],
    ["prompt", enter, "main", "pass"],
    ["prompt", enter, "other", "pass"],
    ["prompt", { ...enter, isComposing: true }, "input", "pass"],
    ["confirm", { ...enter, keyCode: 229 }, "main", "pass"],
    ["prompt", { key: "Escape", isComposing: true, keyCode: 229 }, "input", "pass"],
    ["confirm", { key: "a", isComposing: false, keyCode: 65 }, "main", "pass"],
  ])("%s: %j with focus on %s", (kind, key, focus, action) => {
    expect(dialogKeyAction(kind, key as typeof enter, focus)).toBe(action);
  });
});

describe("nextFocusIndex", () => {
  it.each([
    [3, 0, false, 1],
    [3, 2, false, 0],
    [3, 0, true, 2],
    [3, 1, true, 0],
    [1, 0, false, 0],
    [2, -1, false, 0],
    [2, -1, true, 1],
  ])("%i elements, from %i, backwards %s: %i", (count, current, backwards, expected) => {
    expect(nextFocusIndex(count, current, backwards)).toBe(expected);
  });
});
