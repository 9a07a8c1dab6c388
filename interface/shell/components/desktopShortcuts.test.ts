import { describe, expect, test } from "vitest";
import { shortcutOf, type ShortcutKey } from "./desktopShortcuts";

const atRest = { inTextField: false, modalOpen: false };
const inField = { inTextField: true, modalOpen: false };
const underDialog = { inTextField: false, modalOpen: true };

describe("shortcutOf", () => {
  test.each<[string, ShortcutKey, typeof atRest, ReturnType<typeof shortcutOf>]>([
    ["Ctrl+N adds a record", { key: "n", ctrlKey: true }, atRest, "compose"],
    ["Ctrl+F opens the search", { key: "f", ctrlKey: true }, atRest, "search"],
    ["Ctrl+F also from a text field", { key: "f", ctrlKey: true }, inField, "search"],
    ["/ opens the search", { key: "/" }, atRest, "search"],
    ["/ in a text field is a character", { key: "/" }, inField, null],
    ["Ctrl+W closes", { key: "w", ctrlKey: true }, atRest, "close"],
    ["Ctrl+Q closes from a field under a dialog", { key: "q", ctrlKey: true }, { inTextField: true, modalOpen: true }, "close"],
    ["caps lock gives the same letter", { key: "N", ctrlKey: true }, atRest, "compose"],
    ["a non-Latin layout goes by the key's place", { key: "т", code: "KeyN", ctrlKey: true }, atRest, "compose"],
    ["under a dialog Ctrl+N waits", { key: "n", ctrlKey: true }, underDialog, null],
    ["under a dialog / waits", { key: "/" }, underDialog, null],
    ["Ctrl+Shift+N is not Ctrl+N", { key: "N", ctrlKey: true, shiftKey: true }, atRest, null],
    ["Ctrl+Alt+Q is not Ctrl+Q", { key: "q", ctrlKey: true, altKey: true }, atRest, null],
    ["Ctrl+/ is not /", { key: "/", ctrlKey: true }, atRest, null],
    ["Ctrl+C keeps its meaning", { key: "c", ctrlKey: true }, inField, null],
    ["a plain n is typing", { key: "n" }, atRest, null],
    ["a composing key belongs to the input method", { key: "q", ctrlKey: true, isComposing: true }, inField, null],
    ["the input method's first key (229) too", { key: "Process", keyCode: 229 }, atRest, null],
    ["/ while composing is part of the text", { key: "/", isComposing: true }, atRest, null],
  ])("%s", (_name, key, place, action) => {
    expect(shortcutOf(key, place)).toBe(action);
  });
});
