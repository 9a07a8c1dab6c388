/**
 * The layout probe, run inside the page of every engine (Chromium, Firefox, the
 * desktop host): it opens a screen by a list of steps, as a reader would, and then
 * looks at what is drawn. It imports nothing, so that it can be bundled into one
 * script for a driver that only runs scripts.
 */

/** One thing a reader does to reach a screen. */
export type Step =
  /** Clicks the first element matching `within` (buttons and links by default) whose text or label is `text`. */
  | { click: string; within?: string; nth?: number }
  /** Clicks the first element matching the selector. */
  | { press: string }
  /** Waits for an element matching the selector (holding the text, when given). */
  | { wait: string; text?: string }
  /** Types the value into the field matching the selector. */
  | { fill: string; value: string }
  /** Goes to the address fragment, as a link would. */
  | { go: string }
  /** Chooses a file for the file field matching the selector. */
  | { file: string; name: string; content: string };

const clickable = "button, a[href], [role=button], [role=menuitem], [role=tab], [role=option], label, summary";

function labelOf(element: Element): string {
  return (element.getAttribute("aria-label") ?? element.textContent ?? "").trim();
}

function visible(element: Element): boolean {
  const box = element.getBoundingClientRect();
  return box.width > 0 && box.height > 0 && getComputedStyle(element).visibility !== "hidden";
}

/** Polls until `find` answers an element, for at most ten seconds. */
async function waitFor<T>(what: string, find: () => T | null | undefined): Promise<T> {
  const until = Date.now() + 10_000;
  for (;;) {
    const found = find();
    if (found) return found;
    if (Date.now() > until) throw new Error(`not found: ${what}`);
    await new Promise((wait) => setTimeout(wait, 40));
  }
}

/**
 * Waits for `count` frames. An engine may hold back the frames of a page it does not
 * show (Firefox does for a context in the background), so a frame that has not come
 * within 100 ms counts as come: the wait lets the page settle, it never blocks on it.
 */
function frames(count: number): Promise<void> {
  return new Promise((settled) => {
    const next = (left: number) => {
      if (left === 0) return settled();
      let done = false;
      const step = () => {
        if (done) return;
        done = true;
        next(left - 1);
      };
      setTimeout(step, 100);
      requestAnimationFrame(step);
    };
    next(count);
  });
}

async function runStep(step: Step): Promise<void> {
  if ("click" in step) {
    const target = await waitFor(`${step.within ?? "a control"} "${step.click}"`, () => {
      const matching = [...document.querySelectorAll(step.within ?? clickable)].filter((element) => visible(element) && labelOf(element) === step.click);
      return matching[step.nth ?? 0];
    });
    (target as HTMLElement).click();
  } else if ("press" in step) {
    const target = await waitFor(step.press, () => [...document.querySelectorAll(step.press)].find(visible));
    (target as HTMLElement).click();
  } else if ("wait" in step) {
    await waitFor(`${step.wait} ${step.text ?? ""}`, () =>
      [...document.querySelectorAll(step.wait)].find(
        (element) => visible(element) && (step.text === undefined || (element.textContent ?? "").includes(step.text)),
      ),
    );
  } else if ("go" in step) {
    location.hash = step.go;
  } else if ("fill" in step) {
    const field = await waitFor(step.fill, () => document.querySelector<HTMLInputElement | HTMLTextAreaElement>(step.fill));
    const prototype = field instanceof HTMLTextAreaElement ? HTMLTextAreaElement.prototype : HTMLInputElement.prototype;
    Object.getOwnPropertyDescriptor(prototype, "value")?.set?.call(field, step.value);
    field.dispatchEvent(new Event("input", { bubbles: true }));
  } else {
    const field = await waitFor(step.file, () => document.querySelector<HTMLInputElement>(step.file));
    const transfer = new DataTransfer();
    transfer.items.add(new File([step.content], step.name, { type: "application/json" }));
    field.files = transfer.files;
    field.dispatchEvent(new Event("change", { bubbles: true }));
  }
  await frames(2);
}

/** Runs the steps in order; answers null, or what could not be done. */
export async function open(steps: readonly Step[]): Promise<string | null> {
  try {
    for (const step of steps) await runStep(step);
    return null;
  } catch (error) {
    return error instanceof Error ? error.message : String(error);
  }
}

const interactive =
  "a[href], button, input:not([type=hidden]), select, textarea, summary, [role=button], [role=menuitem], [role=tab], [role=checkbox], [role=radio], [role=switch], [role=option], [tabindex]:not([tabindex='-1'])";

/** A short name of an element for a finding: its tag, classes and the start of its text. */
function describe(element: Element): string {
  const classes = [...element.classList].slice(0, 2).join(".");
  const text = labelOf(element).replace(/\s+/g, " ").slice(0, 18);
  return `${element.tagName.toLowerCase()}${classes ? `.${classes}` : ""}${text ? ` "${text}"` : ""}`;
}

/** The topmost open modal layer, whose content alone a reader can reach, else the whole document. */
function activeLayer(): Element {
  const modals = [...document.querySelectorAll("[aria-modal=true], [role=menu]")].filter(visible);
  return modals.at(-1) ?? document.body;
}

function clipsX(style: CSSStyleDeclaration): boolean {
  return style.overflowX !== "visible";
}

function clipsY(style: CSSStyleDeclaration): boolean {
  return style.overflowY !== "visible";
}

/** Whether the point lies inside every clipping ancestor of the element (else it is scrolled away, not covered). */
function pointShownWithin(element: Element, x: number, y: number): boolean {
  for (let ancestor = element.parentElement; ancestor && ancestor !== document.body; ancestor = ancestor.parentElement) {
    const style = getComputedStyle(ancestor);
    if (!clipsX(style) && !clipsY(style)) continue;
    const box = ancestor.getBoundingClientRect();
    // A point on the very edge of a scroll area is as good as scrolled away.
    if (x <= box.left + 1 || x >= box.right - 1 || y <= box.top + 1 || y >= box.bottom - 1) return false;
  }
  return x >= 0 && y >= 0 && x < innerWidth && y < innerHeight;
}

/**
 * The bar that the element belongs to, which content scrolls under: a sticky
 * header (of a page or a table), or a fixed bar that spans most of the window.
 */
function bar(element: Element): { box: DOMRect; sticky: boolean } | null {
  for (let current: Element | null = element; current && current !== document.body; current = current.parentElement) {
    const position = getComputedStyle(current).position;
    if (position !== "fixed" && position !== "sticky") continue;
    const box = current.getBoundingClientRect();
    if (position === "sticky" || box.width >= innerWidth * 0.6) return { box, sticky: position === "sticky" };
  }
  return null;
}

interface Scroller {
  element: Element;
  top: number;
  room: number;
}

/** The scroll areas of the layer that scroll it vertically: the window and the tall scrolling boxes. */
function scrollers(layer: Element): Scroller[] {
  const found: Scroller[] = [];
  const root = document.scrollingElement ?? document.documentElement;
  if (layer === document.body && root.scrollHeight > root.clientHeight + 1)
    found.push({ element: root, top: root.scrollTop, room: root.scrollHeight - root.clientHeight });
  for (const element of layer.querySelectorAll("*")) {
    const style = getComputedStyle(element);
    if (
      (style.overflowY === "auto" || style.overflowY === "scroll") &&
      element.scrollHeight > element.clientHeight + 1 &&
      element.clientHeight > innerHeight * 0.3
    )
      found.push({ element, top: element.scrollTop, room: element.scrollHeight - element.clientHeight });
  }
  return found;
}

function controls(layer: Element): HTMLElement[] {
  return [...layer.querySelectorAll<HTMLElement>(interactive)].filter((element) => {
    if (!visible(element) || element.closest("[aria-hidden=true], [inert]")) return false;
    const box = element.getBoundingClientRect();
    return box.width > 2 && box.height > 2 && getComputedStyle(element).opacity !== "0";
  });
}

/** Controls whose centre another element covers; a wide bar may cover a control that scrolling brings out from under it. */
function coveredControls(layer: Element, floating: string, scroller: Element | undefined): string[] {
  const canScrollUp = scroller ? scroller.scrollTop > 0 : false;
  const canScrollDown = scroller ? scroller.scrollTop < scroller.scrollHeight - scroller.clientHeight - 1 : false;
  const found: string[] = [];
  for (const element of controls(layer)) {
    const box = element.getBoundingClientRect();
    const x = box.left + box.width / 2;
    const y = box.top + box.height / 2;
    if (!pointShownWithin(element, x, y)) continue;
    const hit = document.elementFromPoint(x, y);
    if (!hit || element.contains(hit) || hit.contains(element)) continue;
    // A label's own field answers for it, and a field for its label.
    if (hit instanceof HTMLLabelElement && hit.control === element) continue;
    if (element instanceof HTMLLabelElement && element.control === hit) continue;
    // The floating control floats over content that scrolls on; only at the end of the page must it leave everything clear.
    if (hit.closest(floating) && canScrollDown) continue;
    const over = hit.closest(floating) ? null : bar(hit);
    if (over && (over.sticky || (over.box.top > innerHeight / 2 && canScrollDown) || (over.box.bottom < innerHeight / 2 && canScrollUp))) continue;
    found.push(`${describe(element)} is covered by ${describe(hit)}`);
  }
  return found;
}

/** The floating control: answers the controls and texts it overlaps. */
function underFloating(layer: Element, floating: string): string[] {
  const control = document.querySelector(floating);
  if (!control || !visible(control) || getComputedStyle(control).opacity === "0") return [];
  const own = control.getBoundingClientRect();
  const overlaps = (box: DOMRect) => box.right > own.left && box.left < own.right && box.bottom > own.top && box.top < own.bottom;
  const found = controls(layer)
    .filter((element) => element !== control && !control.contains(element) && overlaps(element.getBoundingClientRect()))
    .filter((element) => {
      const box = element.getBoundingClientRect();
      return pointShownWithin(element, box.left + box.width / 2, box.top + box.height / 2) || pointShownWithin(element, own.left, own.top);
    })
    .map((element) => `the floating control covers ${describe(element)}`);
  const walker = document.createTreeWalker(layer, NodeFilter.SHOW_TEXT);
  for (let node = walker.nextNode(); node; node = walker.nextNode()) {
    if (!node.textContent?.trim() || control.contains(node) || !node.parentElement || !visible(node.parentElement)) continue;
    const range = document.createRange();
    range.selectNodeContents(node);
    if ([...range.getClientRects()].some(overlaps)) found.push(`the floating control covers the text ${describe(node.parentElement)}`);
  }
  return found;
}

/** Whether a box of text reaches past the sides of the box that holds it (and that does not scroll it). */
function pastParent(element: HTMLElement): boolean {
  const parent = element.parentElement;
  if (!parent || parent === document.body) return false;
  const style = getComputedStyle(parent);
  if (style.display === "inline" || style.display === "contents" || style.overflowX === "auto" || style.overflowX === "scroll") return false;
  const own = element.getBoundingClientRect();
  const holder = parent.getBoundingClientRect();
  return own.left < holder.left - 1 || own.right > holder.right + 1;
}

/** Boxes whose own text runs past their edge: cut where they clip without an ellipsis, or spilling over their neighbours. */
function cutTexts(layer: Element): string[] {
  const found: string[] = [];
  for (const element of layer.querySelectorAll<HTMLElement>("*")) {
    if (
      element.closest("svg, [aria-hidden=true]") ||
      element instanceof HTMLInputElement ||
      element instanceof HTMLTextAreaElement ||
      element instanceof HTMLSelectElement
    )
      continue;
    const ownText = [...element.childNodes].some((node) => node.nodeType === Node.TEXT_NODE && node.textContent?.trim());
    // A text kept for screen readers alone is clipped to one pixel on purpose.
    if (!ownText || !visible(element) || element.clientWidth <= 1) continue;
    const style = getComputedStyle(element);
    if (style.display === "inline" || style.display === "contents") continue;
    const wide = element.scrollWidth > element.clientWidth + 1;
    const tall = element.scrollHeight > element.clientHeight + 1;
    if (wide && clipsX(style) && style.textOverflow !== "ellipsis")
      found.push(`the text of ${describe(element)} is cut (${element.scrollWidth} > ${element.clientWidth})`);
    else if (tall && clipsY(style) && style.webkitLineClamp === "none" && style.overflowY !== "auto" && style.overflowY !== "scroll")
      found.push(`the text of ${describe(element)} is cut below (${element.scrollHeight} > ${element.clientHeight})`);
    else if (wide && !clipsX(style)) found.push(`the text of ${describe(element)} runs past its box (${element.scrollWidth} > ${element.clientWidth})`);
    else if (pastParent(element)) found.push(`the text of ${describe(element)} runs past the box that holds it`);
  }
  return found;
}

/**
 * Names, dates and numbers that break across lines inside themselves: each word
 * (2 to 10 characters between spaces) of a short text that fills its element.
 */
function brokenWords(layer: Element): string[] {
  const found: string[] = [];
  const walker = document.createTreeWalker(layer, NodeFilter.SHOW_TEXT);
  for (let node = walker.nextNode(); node; node = walker.nextNode()) {
    const whole = node.textContent ?? "";
    const text = whole.trim();
    // Only a whole short text: a piece of a sentence (beside a highlight, say) may break where the sentence does.
    if (text.length < 2 || text.length > 40 || !node.parentElement || !visible(node.parentElement)) continue;
    if (node.parentElement.textContent?.trim() !== text) continue;
    // An emphasis or a highlight inside a sentence breaks where the sentence does.
    if (node.parentElement.closest("svg, [aria-hidden=true], textarea, mark, strong, em, b")) continue;
    for (const word of whole.matchAll(/\S{2,10}(?!\S)/g)) {
      if (word.index === undefined || (word.index > 0 && !/\s/.test(whole[word.index - 1] ?? ""))) continue;
      // A piece of a sentence (up to its punctuation) may break where the sentence does.
      if (/[，；：。！？、]/.test(word[0])) continue;
      const range = document.createRange();
      range.setStart(node, word.index);
      range.setEnd(node, word.index + word[0].length);
      const tops = new Set([...range.getClientRects()].filter((box) => box.width > 0).map((box) => Math.round(box.top)));
      if (tops.size > 1) found.push(`"${word[0]}" breaks across lines in ${describe(node.parentElement)}`);
    }
  }
  return found;
}

/** Boxes that scroll sideways inside the page: what they hold does not fit them. */
function sidewaysScrollers(layer: Element): string[] {
  const found: string[] = [];
  for (const element of layer.querySelectorAll<HTMLElement>("*")) {
    const style = getComputedStyle(element);
    if (style.overflowX !== "auto" && style.overflowX !== "scroll") continue;
    if (element.scrollWidth > element.clientWidth + 1 && visible(element) && !element.hasAttribute("data-scrolls-sideways"))
      found.push(`${describe(element)} scrolls sideways (${element.scrollWidth} > ${element.clientWidth})`);
  }
  return found;
}

/** A dialog's submit button must be on screen as the dialog opens, never below its fold. */
function unreachableActions(layer: Element): string[] {
  if (layer === document.body) return [];
  return [...layer.querySelectorAll("button[type=submit]")]
    .filter(visible)
    .filter((button) => {
      const box = button.getBoundingClientRect();
      return !pointShownWithin(button, box.left + box.width / 2, box.top + box.height / 2);
    })
    .map((button) => `${describe(button)} is out of sight below the dialog's fold`);
}

function pageWidth(): string[] {
  const root = document.documentElement;
  if (root.scrollWidth <= root.clientWidth) return [];
  const past = [...document.querySelectorAll("body *")].filter((element) => element.getBoundingClientRect().right > root.clientWidth + 1);
  const outermost = past.filter((element) => !past.some((other) => other !== element && other.contains(element)));
  return [`the page is ${root.scrollWidth} px wide in a window of ${root.clientWidth}: ${outermost.slice(0, 3).map(describe).join(", ")}`];
}

/** Stands for the end of a scroll area, wherever that is once the area has loaded what it loads. */
const END = -1;

/**
 * Scrolls to the position; the end is asked for again while reaching it loads more (a
 * list that grows). The end is asked for by its own offset: WebKit leaves an area at its
 * top for an offset as large as Number.MAX_SAFE_INTEGER.
 */
async function scrollTo(scroller: Scroller, top: number): Promise<void> {
  for (let tries = 0; tries < 4; tries++) {
    const element = scroller.element;
    element.scrollTop = top === END ? element.scrollHeight - element.clientHeight : top;
    await frames(3);
    const { scrollTop, scrollHeight, clientHeight } = element;
    if (top !== END || scrollTop >= scrollHeight - clientHeight - 1) return;
  }
}

/** The scroll area that scrolls the element up and down: its nearest ancestor that does. */
function scrollAreaOf(element: Element): Element | null {
  for (let ancestor = element.parentElement; ancestor; ancestor = ancestor.parentElement) {
    const overflow = getComputedStyle(ancestor).overflowY;
    if (overflow === "auto" || overflow === "scroll") return ancestor;
  }
  return null;
}

/** The boxes an element paints of its own: its text's lines, or its whole box for a control, a figure or a rule. */
function paintedBoxes(element: Element): DOMRect[] {
  if (element.matches(`${interactive}, hr, img, svg, canvas`)) return [element.getBoundingClientRect()];
  const boxes: DOMRect[] = [];
  for (const node of element.childNodes) {
    if (node.nodeType !== Node.TEXT_NODE || !node.textContent?.trim()) continue;
    const range = document.createRange();
    range.selectNodeContents(node);
    boxes.push(...range.getClientRects());
  }
  return boxes;
}

/**
 * A sticky footer (a sticky box held at the foot of its scroll area, as a form's 取消 and
 * 保存 are) covers what scrolls beneath it: nothing of the area may show between its
 * foot and the area's, nor be drawn over it.
 */
function underStickyFooters(layer: Element, floating: string): string[] {
  const found: string[] = [];
  for (const footer of layer.querySelectorAll<HTMLElement>("*")) {
    const style = getComputedStyle(footer);
    if (style.position !== "sticky" || style.bottom === "auto" || !visible(footer)) continue;
    const area = scrollAreaOf(footer);
    if (!area || area.scrollHeight <= area.clientHeight + 1) continue;
    const box = footer.getBoundingClientRect();
    const areaTop = area.getBoundingClientRect().top + area.clientTop;
    const foot = areaTop + area.clientHeight;
    // Below the footer, down to the area's foot: a strip that the area's own content must not reach into.
    if (foot - box.bottom > 0.5) {
      const shown = [...area.querySelectorAll("*")].find(
        (element) =>
          !footer.contains(element) &&
          visible(element) &&
          !element.closest("[aria-hidden=true]") &&
          paintedBoxes(element).some(
            (painted) => painted.bottom > box.bottom + 0.5 && painted.top < foot - 0.5 && painted.right > box.left && painted.left < box.right,
          ),
      );
      if (shown)
        found.push(`${describe(shown)} shows beneath the sticky footer ${describe(footer)} (its foot ${(foot - box.bottom).toFixed(1)} px above the area's)`);
    }
    // Over the footer, as far as the area shows it: what is drawn there must be the footer's own.
    const top = Math.max(box.top, areaTop) + 1;
    const bottom = Math.min(box.bottom, foot) - 1;
    for (let row = 0; row < 3 && bottom > top; row++) {
      for (let column = 0; column < 7; column++) {
        const x = box.left + ((column + 0.5) * box.width) / 7;
        const y = top + (row * (bottom - top)) / 2;
        const hit = document.elementFromPoint(x, y);
        if (!hit || footer.contains(hit) || hit.contains(footer) || hit.closest(floating)) continue;
        found.push(`${describe(hit)} is drawn over the sticky footer ${describe(footer)}`);
      }
    }
  }
  return found;
}

/**
 * Looks at the screen as drawn at each text size: the page's width, covered
 * controls, cut texts, words broken inside themselves, what shows beneath or over a
 * sticky footer, and the floating control
 * (selector `floating`) at the top, one window down and at the bottom. Answers
 * every finding, each once, prefixed with the text size.
 */
export async function check(sizes: readonly string[], floating: string): Promise<string[]> {
  const findings: string[] = [];
  const root = document.documentElement;
  const chosen = root.dataset.size;
  for (const size of sizes) {
    root.dataset.size = size;
    await frames(3);
    const layer = activeLayer();
    const seen = new Set<string>([...pageWidth(), ...cutTexts(layer), ...brokenWords(layer), ...sidewaysScrollers(layer), ...unreachableActions(layer)]);
    const areas = scrollers(layer);
    const main = areas[0];
    // The top, one window down (where the floating control shows) and the end.
    const positions = main ? [0, Math.min(innerHeight, main.room), END] : [0];
    for (const position of positions) {
      if (main) await scrollTo(main, position);
      for (const found of coveredControls(layer, floating, main?.element)) seen.add(found);
      for (const found of underStickyFooters(layer, floating)) seen.add(found);
      const end = !main || main.element.scrollTop >= main.element.scrollHeight - main.element.clientHeight - 1;
      if (position === 0 || end) for (const found of underFloating(layer, floating)) seen.add(found);
    }
    if (main) await scrollTo(main, 0);
    for (const found of seen) findings.push(`${size}: ${found}`);
  }
  if (chosen) root.dataset.size = chosen;
  await frames(2);
  return findings;
}
