import { describe, expect, it } from "vitest";
import { anyFormOnScreen, onFormsOnScreenChanged, showFormOnScreen } from "./formsOnScreen";

describe("forms on screen", () => {
  it("counts every shown form until each is released, a second release of one counting once", () => {
    const seen: boolean[] = [];
    const stop = onFormsOnScreenChanged(() => seen.push(anyFormOnScreen()));
    const compose = showFormOnScreen();
    const prediction = showFormOnScreen();
    compose();
    compose();
    expect(anyFormOnScreen()).toBe(true);
    prediction();
    expect(anyFormOnScreen()).toBe(false);
    stop();
    showFormOnScreen()();
    expect(seen).toEqual([true, true, true, false]);
  });
});
