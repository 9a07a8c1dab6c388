import { describe, expect, it } from "vitest";
import { createNavigator, type HistoryPort } from "./navigator";
import { createWindowCloser } from "./windowClosing";

/** A page that does not move: the closer only asks the navigator's leave guard. */
const stillHistory: HistoryPort = {
  fragment: () => "#/pc",
  push: () => undefined,
  replace: () => undefined,
  length: () => 1,
  state: () => null,
  back: () => undefined,
  later: () => undefined,
  listen: () => () => undefined,
};

/** A navigator whose leave guard (when set) waits for `answer`, and a closer that counts its closes. */
function setUp(guarded: boolean) {
  const router = createNavigator(stillHistory);
  let answer: (leave: boolean) => void = () => undefined;
  let questions = 0;
  if (guarded) {
    router.setLeaveGuard(() => {
      questions += 1;
      return new Promise<boolean>((resolve) => (answer = resolve));
    });
  }
  let closes = 0;
  const closer = createWindowCloser(router, async () => {
    closes += 1;
  });
  const settled = () => new Promise((resolve) => setTimeout(resolve));
  return { closer, answer: (leave: boolean) => answer(leave), settled, counts: () => ({ questions, closes }) };
}

describe("closing the window", () => {
  it("leaves a close without unsaved input to the host", async () => {
    const { closer, settled, counts } = setUp(false);
    expect(closer.takeOverClose()).toBe(false);
    await settled();
    expect(counts()).toEqual({ questions: 0, closes: 0 });
  });

  it("closes at once on Ctrl+W without unsaved input", async () => {
    const { closer, settled, counts } = setUp(false);
    closer.closeAfterAsking();
    await settled();
    expect(counts()).toEqual({ questions: 0, closes: 1 });
  });

  it.each([
    ["leaving", true, 1],
    ["staying", false, 0],
  ])("takes a close with unsaved input over and asks once, however often asked; %s closes %i time(s)", async (_, leave, closes) => {
    const { closer, answer, settled, counts } = setUp(true);
    expect(closer.takeOverClose()).toBe(true);
    expect(closer.takeOverClose()).toBe(true);
    closer.closeAfterAsking();
    await settled();
    expect(counts()).toEqual({ questions: 1, closes: 0 });
    answer(leave);
    await settled();
    expect(counts()).toEqual({ questions: 1, closes });
  });

  it("asks again on the next close once the question was dismissed", async () => {
    const { closer, answer, settled, counts } = setUp(true);
    expect(closer.takeOverClose()).toBe(true);
    answer(false);
    await settled();
    expect(closer.takeOverClose()).toBe(true);
    await settled();
    expect(counts()).toEqual({ questions: 2, closes: 0 });
  });
});
