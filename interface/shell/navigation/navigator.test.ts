import { describe, expect, it } from "vitest";
import { BACK_CHECK_MS, createNavigator, type HistoryPort, type LayerGate } from "./navigator";

/** A history of fragments (each entry with its state) and a cursor, as a browser tab keeps it; timers run on demand. */
class FakeHistory implements HistoryPort {
  entries: string[];
  states: unknown[];
  cursor: number;
  timers: { action: () => void; milliseconds: number }[] = [];
  backDoesNothing = false;
  private listeners = new Set<() => void>();

  constructor(...entries: string[]) {
    this.entries = entries;
    this.states = entries.map(() => null);
    this.cursor = entries.length - 1;
  }
  fragment = () => this.entries[this.cursor] ?? "";
  state = () => this.states[this.cursor];
  push = (address: string) => {
    this.entries = [...this.entries.slice(0, this.cursor + 1), address];
    this.states = [...this.states.slice(0, this.cursor + 1), null];
    this.cursor += 1;
    this.changed();
  };
  /** A page's level: an entry at the same fragment whose state carries a marker. */
  pushLevel = (marker: unknown) => {
    this.entries = [...this.entries.slice(0, this.cursor + 1), this.fragment()];
    this.states = [...this.states.slice(0, this.cursor + 1), marker];
    this.cursor += 1;
  };
  replace = (address: string) => {
    this.entries[this.cursor] = address;
    this.changed();
  };
  length = () => this.entries.length;
  back = () => {
    if (this.backDoesNothing || this.cursor === 0) return;
    this.cursor -= 1;
    this.changed();
  };
  later = (action: () => void, milliseconds: number) => {
    this.timers.push({ action, milliseconds });
  };
  listen = (listener: () => void) => {
    this.listeners.add(listener);
    return () => this.listeners.delete(listener);
  };
  runTimers() {
    for (const timer of this.timers.splice(0)) timer.action();
  }
  private changed() {
    for (const listener of this.listeners) listener();
  }
}

/** Layers whose history steps arrive on `arrive`; `onLayerEntry` says whether the current entry is a layer's. */
function fakeLayers(onLayerEntry: boolean) {
  let pending: (() => void)[] = [];
  let stepping = true;
  const gate: LayerGate = {
    leave: (move) => gate.afterMoves(() => move(onLayerEntry)),
    afterMoves: (action) => (stepping ? pending.push(action) : action()),
  };
  const arrive = () => {
    stepping = false;
    const ready = pending;
    pending = [];
    for (const action of ready) action();
  };
  return { gate, arrive };
}

describe("navigate with layers over the page", () => {
  it.each([
    ["a page entry gets a new entry after it", false, ["#/", "#/numbers"]],
    ["a layer's entry is taken over", true, ["#/numbers"]],
  ])("waits for the layers' steps; %s", (_name, onLayerEntry, entries) => {
    const history = new FakeHistory("#/");
    const layers = fakeLayers(onLayerEntry);
    createNavigator(history, layers.gate).navigate({ name: "numbers" });
    expect(history.entries).toEqual(["#/"]);
    layers.arrive();
    expect(history.entries).toEqual(entries);
  });

  it("goBack waits for the layers' steps too", () => {
    const history = new FakeHistory("#/", "#/numbers");
    const layers = fakeLayers(false);
    createNavigator(history, layers.gate).goBack();
    expect(history.cursor).toBe(1);
    layers.arrive();
    expect(history.fragment()).toBe("#/");
  });
});

describe("navigate", () => {
  it("adds an entry, replaces with replace, and adds none for the current address", () => {
    const history = new FakeHistory("#/");
    const router = createNavigator(history);
    router.navigate({ name: "numbers" });
    router.navigate({ name: "numbers" });
    expect(history.entries).toEqual(["#/", "#/numbers"]);
    router.navigate({ name: "docs" }, { replace: true });
    expect(history.entries).toEqual(["#/", "#/docs"]);
  });

  it("remembers the tab of the page a detail page was opened from", () => {
    const history = new FakeHistory("#/numbers");
    const router = createNavigator(history);
    router.navigate({ name: "detail", id: "rec.1" });
    expect(router.markedTab(router.currentRoute())).toBe("numbers");
    router.navigate({ name: "compose", id: "rec.1" });
    expect(router.currentTab()).toBe("numbers");
    expect(router.markedTab({ name: "settings" })).toBe("settings");
  });

  it("tells subscribers the new route", () => {
    const history = new FakeHistory("#/");
    const router = createNavigator(history);
    const seen: string[] = [];
    router.subscribe((route) => seen.push(route.name));
    router.navigate({ name: "pc" });
    expect(seen).toEqual(["pc"]);
  });
});

describe("goBack", () => {
  it("navigates to the list when the interface was opened on a detail address", () => {
    const history = new FakeHistory("", "#/r/rec.1");
    const router = createNavigator(history);
    router.goBack();
    expect(history.entries).toEqual(["", "#/r/rec.1", "#/"]);
    expect(history.timers).toEqual([]);
  });

  it("steps back in the history to the page a detail page was opened from", () => {
    const history = new FakeHistory("#/numbers");
    const router = createNavigator(history);
    router.navigate({ name: "detail", id: "rec.1" });
    router.goBack();
    expect(history.fragment()).toBe("#/numbers");
    expect(history.timers.map((timer) => timer.milliseconds)).toEqual([BACK_CHECK_MS]);
    history.runTimers();
    expect(history.entries).toEqual(["#/numbers", "#/r/rec.1"]);
  });

  it("navigates to the target when the history step does not move within the wait", () => {
    const history = new FakeHistory("#/numbers");
    const router = createNavigator(history);
    router.navigate({ name: "detail", id: "rec.1" });
    history.backDoesNothing = true;
    router.goBack({ name: "docs" });
    history.runTimers();
    expect(history.fragment()).toBe("#/docs");
  });

  it("leaves a page alone that was opened again right after the step, before the wait ended", () => {
    const history = new FakeHistory("#/r/rec.1");
    const router = createNavigator(history);
    router.navigate({ name: "compose", id: "rec.1" });
    router.goBack();
    expect(history.fragment()).toBe("#/r/rec.1");
    router.navigate({ name: "compose", id: "rec.1" });
    history.runTimers();
    expect(history.fragment()).toBe("#/edit/rec.1");
  });

  it("takes a step off a page's level as a real step back, though the fragment stays", () => {
    const history = new FakeHistory("#/");
    const router = createNavigator(history);
    router.navigate({ name: "predictions" });
    history.pushLevel({ levels: ["detail"] });
    history.pushLevel({ levels: ["detail", "form"] });
    router.goBack();
    history.runTimers();
    expect([history.fragment(), history.state()]).toEqual(["#/predictions", { levels: ["detail"] }]);
    router.goBack();
    history.runTimers();
    expect([history.fragment(), history.state(), history.entries.length]).toEqual(["#/predictions", null, 4]);
  });

  it("navigates when a step back from a level does not move", () => {
    const history = new FakeHistory("#/");
    const router = createNavigator(history);
    router.navigate({ name: "predictions" });
    history.pushLevel({ levels: ["detail"] });
    history.backDoesNothing = true;
    router.goBack();
    history.runTimers();
    expect(history.fragment()).toBe("#/");
  });

  it("goes to the list instead of to the page it is on", () => {
    const history = new FakeHistory("#/r/rec.1");
    const router = createNavigator(history);
    router.goBack({ name: "detail", id: "rec.1" });
    expect(history.fragment()).toBe("#/");
  });
});

describe("leave guard", () => {
  it("allows leaving without a guard and asks the guard otherwise", async () => {
    const router = createNavigator(new FakeHistory("#/new"));
    expect(await router.confirmLeave()).toBe(true);
    router.setLeaveGuard(async () => false);
    expect(await router.confirmLeave()).toBe(false);
    router.setLeaveGuard(null);
    expect(await router.confirmLeave()).toBe(true);
  });

  it("asks once for two ways out taken while the question is up, and anew after its answer", async () => {
    const router = createNavigator(new FakeHistory("#/new"));
    const answers: ((leave: boolean) => void)[] = [];
    router.setLeaveGuard(() => new Promise<boolean>((answer) => answers.push(answer)));
    const first = router.confirmLeave();
    const second = router.confirmLeave();
    expect(answers).toHaveLength(1);
    answers[0]?.(true);
    expect(await Promise.all([first, second])).toEqual([true, true]);
    const third = router.confirmLeave();
    expect(answers).toHaveLength(2);
    answers[1]?.(false);
    expect(await third).toBe(false);
  });
});
