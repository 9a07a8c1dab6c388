import { expect, test, type Page } from "@playwright/test";
import { chooseAppearance, screens } from "./screens";

/** What one Tab press gave: the element, where it stands in the walk and what a reader would see of it. */
interface Stop {
  name: string;
  /** Something about it or its surroundings changes between focused and not (an outline, a shadow, a border…). */
  ring: boolean;
  /** Inside the window and not hidden under a fixed bar. */
  inView: boolean;
  /** The document itself: the walk has left the page's controls. */
  outside: boolean;
  /** Where it stands from the stop before: further on, back at (or before) the first stop, or back elsewhere. */
  step: "on" | "round" | "back";
}

/**
 * Runs in the page after each Tab: names the focused element, and compares the
 * looks of it, its two ancestors, its neighbour and its first descendants while
 * focused and after a blur (then focuses it again, so that Tab goes on from it).
 */
function inspectFocus(): Stop {
  const active = document.activeElement;
  if (!(active instanceof HTMLElement || active instanceof SVGElement) || active === document.body) {
    return { name: "(document)", ring: false, inView: false, outside: true, step: "on" };
  }
  const properties = ["outline-style", "outline-width", "outline-color", "box-shadow", "border-color", "background-color", "stroke", "stroke-width"];
  const neighbours = [active, active.parentElement, active.parentElement?.parentElement, active.nextElementSibling, ...active.querySelectorAll("*")]
    .filter((element): element is Element => element instanceof Element)
    .slice(0, 40);
  const looks = () => neighbours.map((element) => properties.map((property) => getComputedStyle(element).getPropertyValue(property)).join("|")).join("\n");
  const focused = looks();
  active.blur();
  const blurred = looks();
  active.focus();

  const box = active.getBoundingClientRect();
  // A visually hidden control (a switch's checkbox) shows its focus on the control drawn beside it.
  const shown = box.width < 2 && box.height < 2 && active.nextElementSibling ? active.nextElementSibling.getBoundingClientRect() : box;
  const x = Math.min(Math.max(shown.left + shown.width / 2, 0), innerWidth - 1);
  const y = Math.min(Math.max(shown.top + shown.height / 2, 0), innerHeight - 1);
  const top = document.elementFromPoint(x, y);
  const within = shown.bottom > 0 && shown.top < innerHeight && shown.right > 0 && shown.left < innerWidth;
  // The walk keeps its first and its latest stop on the window, to compare places in the document.
  const walked = window as unknown as { walkFirst?: Element; walkLatest?: Element };
  const first = (walked.walkFirst ??= active);
  const latest = walked.walkLatest;
  walked.walkLatest = active;
  const before = (a: Element, b: Element) => (a.compareDocumentPosition(b) & Node.DOCUMENT_POSITION_FOLLOWING) !== 0;
  const step = !latest || before(latest, active) ? "on" : active === first || before(active, first) ? "round" : "back";
  const label = active.getAttribute("aria-label") ?? active.textContent?.trim().slice(0, 24) ?? "";
  return {
    name: `${active.tagName.toLowerCase()}${active.className && typeof active.className === "string" ? `.${active.className.split(" ")[0]}` : ""} "${label}"`,
    ring: focused !== blurred,
    inView: within && top !== null && (active.contains(top) || top.contains(active) || active.parentElement?.contains(top) === true),
    outside: false,
    step,
  };
}

/**
 * The page's controls that a reader could press: buttons, links, fields and
 * anything that looks pressable; those reached by the arrow keys inside a group
 * (a roving tab stop) count through the group's stop.
 */
function pressableControls(): string[] {
  const controls = [
    ...document.querySelectorAll<HTMLElement>(
      "button, a[href], input, select, textarea, [tabindex]:not([tabindex='-1']), [role=button], [role=radio], [role=menuitem]",
    ),
  ];
  const pointers = [...document.querySelectorAll<HTMLElement>("body *")].filter((element) => getComputedStyle(element).cursor === "pointer");
  const candidates = [...new Set([...controls, ...pointers])].filter((element) => {
    const box = element.getBoundingClientRect();
    const style = getComputedStyle(element);
    return box.width > 0 && box.height > 0 && style.visibility !== "hidden" && !(element as HTMLButtonElement).disabled && !element.closest("[inert]");
  });
  return candidates
    .filter((element) => {
      // A native radio group has one stop, its checked radio; the arrow keys move within it.
      if (element instanceof HTMLInputElement && element.type === "radio" && !element.checked) return false;
      // Reached through a focusable element around it or inside it, or through the control it labels.
      if (element.tabIndex >= 0 && element.matches(":is(button, a[href], input, select, textarea, [tabindex])")) return true;
      const focusable = "button, a[href], input, select, textarea, [tabindex]:not([tabindex='-1'])";
      if (element.parentElement?.closest(focusable) || element.querySelector(focusable)) return false;
      if (element instanceof HTMLLabelElement && element.control) return false;
      // A roving tab stop: another member of the same group holds the group's one stop.
      const group = element.parentElement;
      if (element.tabIndex === -1 && group && [...group.children].some((sibling) => sibling !== element && (sibling as HTMLElement).tabIndex === 0))
        return false;
      // The backdrop of a row's menu: Escape closes the menu too.
      return !element.matches(".row-menu-backdrop");
    })
    .map((element) => {
      element.dataset.pressable = "";
      return element.tagName.toLowerCase();
    });
}

/** How a walk ended: by leaving the document, by coming round to its first stop, or caught further on. */
type WalkEnd = "left" | "round" | "caught" | "too long";

async function walk(page: Page, limit: number): Promise<{ stops: Stop[]; end: WalkEnd }> {
  const stops: Stop[] = [];
  for (let press = 0; press < limit; press++) {
    await page.keyboard.press("Tab");
    const stop = await page.evaluate(inspectFocus);
    if (stop.outside) return { stops, end: "left" };
    if (stop.step !== "on") return { stops, end: stop.step === "round" ? "round" : "caught" };
    await page.evaluate(() => document.activeElement?.setAttribute("data-reached", ""));
    stops.push(stop);
  }
  return { stops, end: "too long" };
}

/** Puts the start of the Tab order at the top of the document, as on a page just opened. */
async function startAtTop(page: Page): Promise<void> {
  await page.evaluate(() => {
    const start = document.createElement("span");
    start.tabIndex = -1;
    document.body.prepend(start);
    start.focus();
    start.addEventListener("blur", () => start.remove(), { once: true });
    window.scrollTo(0, 0);
  });
}

const themes = ["shouhui", "jin", "zhi", "pu"];

test.describe("from the keyboard alone", () => {
  screens.forEach((screen, index) => {
    const theme = themes[index % themes.length] ?? "shouhui";
    test(`${screen.name} (${theme}): every control is a Tab stop in document order, with a visible focus, and Tab leaves the page`, async ({ page }) => {
      await chooseAppearance(page, theme);
      // Without visibility observation the list loads more by its button only, so that the walk ends.
      await page.addInitScript(() => Reflect.deleteProperty(window, "IntersectionObserver"));
      await screen.open(page);
      expect(
        await page.locator("[tabindex]").evaluateAll((elements) => elements.filter((element) => Number(element.getAttribute("tabindex")) > 0).length),
      ).toBe(0);
      await page.evaluate(pressableControls);
      await startAtTop(page);

      const { stops, end } = await walk(page, 400);
      expect(["left", "round"], "Tab goes through to the end of the page, caught nowhere").toContain(end);
      expect(
        stops.filter((stop) => !stop.ring).map((stop) => stop.name),
        "stops without a visible focus",
      ).toEqual([]);
      expect(
        stops.filter((stop) => !stop.inView).map((stop) => stop.name),
        "stops out of view or under a fixed bar",
      ).toEqual([]);
      const unreached = await page
        .locator("[data-pressable]:not([data-reached])")
        .evaluateAll((elements) =>
          elements.map((element) => `${element.tagName.toLowerCase()}.${element.className} "${element.textContent?.trim().slice(0, 24)}"`),
        );
      expect(unreached, "controls that Tab never reaches").toEqual([]);
    });
  });
});
