import { hostBridge } from "../../platform/hostBridge";
import { pageLayers, type HistoryLayers } from "./historyLayers";
import { isSubPage, parseRoute, routeAddress, samePage, tabOf, type Route, type Tab } from "./routes";

/** The browser facilities the navigation needs; tests stand in for them. */
export interface HistoryPort {
  /** The address fragment, with its "#" (empty when there is none). */
  fragment(): string;
  /** Sets the fragment, adding a history entry. */
  push(address: string): void;
  /** Sets the fragment in place of the current history entry. */
  replace(address: string): void;
  /** The number of entries in the browser history. */
  length(): number;
  /** The state of the current history entry: null, or the marker of a page's level (one entry each, same fragment). */
  state(): unknown;
  back(): void;
  later(action: () => void, milliseconds: number): void;
  /** Calls the listener after every change of the fragment; answers the unsubscribe. */
  listen(listener: () => void): () => void;
}

/** How long `goBack` waits for a history step before it navigates instead. */
export const BACK_CHECK_MS = 320;

/** A guard that answers whether leaving the current page is allowed. */
export type LeaveGuard = () => Promise<boolean>;

/** What the navigation asks of the layers open over the page (sheets, viewers, dialogs). */
export type LayerGate = Pick<HistoryLayers, "leave" | "afterMoves">;

/** No layers: every move runs at once on a page entry. */
const noLayers: LayerGate = { leave: (move) => move(false), afterMoves: (action) => action() };

/**
 * The router of one page: the current route, the return route and remembered tab
 * for back actions, the history length at load, and the leave guard. A move waits
 * for the history steps of layers closing just before it, and a move from inside a
 * layer takes over the layer's entry, so a later back step does not stop on it.
 *
 * @example
 *   const router = createNavigator(browserHistory(), pageLayers());
 *   router.navigate({ name: "numbers" });
 */
export function createNavigator(port: HistoryPort, layers: LayerGate = noLayers) {
  let returnRoute: Route | null = null;
  let rememberedTab: Tab = "list";
  let guard: LeaveGuard | null = null;
  let asking: Promise<boolean> | null = null;
  const initialLength = port.length();
  // Counts every change of the address, so that a back check can tell whether anything moved since its step.
  let moves = 0;
  port.listen(() => (moves += 1));

  function currentRoute(): Route {
    return parseRoute(port.fragment());
  }

  function navigate(route: Route, options: { replace?: boolean } = {}): void {
    const target = routeAddress(route);
    if (port.fragment() === target) return;
    const current = currentRoute();
    if (!isSubPage(current)) {
      returnRoute = current;
      rememberedTab = tabOf(current);
    }
    layers.leave((onLayerEntry) => {
      if (options.replace || onLayerEntry) port.replace(target);
      else port.push(target);
    });
  }

  function goBack(fallback?: Route): void {
    layers.afterMoves(() => stepBack(fallback));
  }

  function stepBack(fallback?: Route): void {
    const current = currentRoute();
    let target = fallback ?? returnRoute ?? { name: "list" };
    if (samePage(target, current)) target = { name: "list" };
    if (port.length() <= initialLength) {
      navigate(target);
      return;
    }
    const before = port.fragment();
    const stateBefore = port.state();
    const movesBefore = moves;
    port.back();
    const chosen = target;
    port.later(() => {
      // The step found nothing of ours to go back to (it left the page or did nothing).
      // A step off a page's level keeps the fragment but reaches another entry, whose state differs;
      // and once the address has moved at all (the step, or a press right after it), nothing is stuck.
      if (moves === movesBefore && port.fragment() === before && port.state() === stateBefore) navigate(chosen);
    }, BACK_CHECK_MS);
  }

  return {
    currentRoute,
    navigate,
    goBack,
    /** The tab of the last route left that was not a detail or compose page. */
    currentTab: (): Tab => rememberedTab,
    /** The tab the tab bar marks for a route. */
    markedTab: (route: Route): Tab => (isSubPage(route) ? rememberedTab : tabOf(route)),
    setLeaveGuard: (next: LeaveGuard | null): void => {
      guard = next;
    },
    /** Whether a leave guard is set, so that leaving would ask first. */
    leaveGuarded: (): boolean => guard !== null,
    confirmLeave: (): Promise<boolean> => {
      if (!guard) return Promise.resolve(true);
      // A second way out while the question is up (Ctrl+W over a tab's question) takes the same answer,
      // instead of a second question about input that the first answer may already have discarded.
      asking ??= guard().finally(() => {
        asking = null;
      });
      return asking;
    },
    subscribe: (listener: (route: Route) => void): (() => void) => port.listen(() => listener(currentRoute())),
  };
}

export type Navigator = ReturnType<typeof createNavigator>;

/**
 * The browser's address and history as a `HistoryPort`.
 *
 * @example
 *   createNavigator(browserHistory());
 */
export function browserHistory(): HistoryPort {
  return {
    fragment: () => window.location.hash,
    push: (address) => {
      window.location.hash = address;
    },
    replace: (address) => window.location.replace(address),
    length: () => window.history.length,
    // The same object until the history moves to another entry.
    state: () => window.history.state as unknown,
    back: () => window.history.back(),
    later: (action, milliseconds) => {
      window.setTimeout(action, milliseconds);
    },
    listen: (listener) => {
      window.addEventListener("hashchange", listener);
      return () => window.removeEventListener("hashchange", listener);
    },
  };
}

let pageNavigator: Navigator | null = null;

/**
 * The navigator of this page, created on first use so that it records the
 * history length at load.
 *
 * @example
 *   pageRouter().currentRoute();
 */
export function pageRouter(): Navigator {
  pageNavigator ??= createNavigator(browserHistory(), pageLayers());
  return pageNavigator;
}

/**
 * Goes to a route; with `replace` the current history entry is replaced.
 *
 * @example
 *   navigate({ name: "detail", id: record.id }, { replace: true });
 */
export function navigate(route: Route, options?: { replace?: boolean }): void {
  pageRouter().navigate(route, options);
}

/**
 * Goes back a step in the history when the interface has one of its own, else to
 * the fallback, the return route or the list.
 *
 * @example
 *   goBack({ name: "detail", id: record.id });
 */
export function goBack(fallback?: Route): void {
  pageRouter().goBack(fallback);
}

/**
 * The remembered tab.
 *
 * @example
 *   currentTab(); // "numbers" after opening a record from 术普
 */
export function currentTab(): Tab {
  return pageRouter().currentTab();
}

/**
 * Registers the one leave guard, or removes it with null.
 *
 * @example
 *   setLeaveGuard(async () => confirm("还有未保存的修改，是否保存？"));
 */
export function setLeaveGuard(guard: LeaveGuard | null): void {
  pageRouter().setLeaveGuard(guard);
}

/**
 * Whether leaving the current page is allowed; true without a guard.
 *
 * @example
 *   if (await confirmLeave()) navigate({ name: "settings" });
 */
export function confirmLeave(): Promise<boolean> {
  return pageRouter().confirmLeave();
}

/**
 * Opens the desktop on its workspace: inside the host, an address without a
 * fragment gets "#/pc" (without a history entry); any other address is kept.
 *
 * @example
 *   setDesktopStartAddress(); // in main.tsx, before start-up runs
 */
export function setDesktopStartAddress(): void {
  if (hostBridge() && window.location.hash === "") window.history.replaceState(window.history.state, "", "#/pc");
}
