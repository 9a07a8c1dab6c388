// A keystroke to its painted frame with 20,000 records, against a focused field on
// a bare page in the same web view, in interleaved rounds:
//  - in the desktop host (the automation build, under Xvfb): a keystroke in the
//    list's search sheet, in the workspace's search panel, Enter on the
//    workspace table's "下一页" (a table page switch), and an arrow key on the
//    number view's kind chips (switching the kind, which redraws the grid of
//    its numbers); beside the bare field, two more bare pages where a
//    keystroke changes a line of text and every cell of a big table, which
//    show what a frame with no field costs;
//  - in Chromium, on a stand-in desktop bridge that answers the data file at once:
//    the list's and the workspace's search keystrokes and the bare field.
// Every key is a real key press (WebDriver actions in the host, the keyboard in
// Chromium), one every 200 ms (PACE_MS): a little over the pause after which
// the rows behind a search follow the query (150 ms), so that each key finds
// them settled. At a pace at or under that pause a key can land on their render
// and wait for it (PACE_MS=150 shows it). It is timed in the page from the keydown
// event's time stamp to a timer queued from the next animation frame, which runs
// once that frame is painted.
//
// The clock: the host's performance.now() and event time stamps are floored to
// 1 ms, and WebKitGTK has no setting to lift that: only a cross-origin isolated
// page gets 20 µs, which would need the host to serve the page with COOP and COEP
// headers the product does not send. So each round's figure is the mean of its
// timed keystrokes (11 of each variant): the keys fall at moments unrelated to the
// 1 ms grid, so each floored difference is the true time plus an error of mean
// zero (within ±1 ms, spread 0.41 ms), and the mean of 11 is within about 0.1 ms.
// Chromium's clock is finer (0.1 ms); its figures are taken the same way.
//
// Each round measures every variant once, in an order that turns round by round;
// the ratio to the bare field is taken within each round. Prints, per row, the
// median of the rounds (min–max) and the targets.
//
//   LANXI_HOST_BUILD=build/host/host xvfb-run -a -s "-screen 0 1600x1000x24" dbus-run-session -- node bench/keystrokes.mjs
// (make bench runs it; LANXI_UI_OUT picks the interface build Chromium is given.)
import { setTimeout as sleep } from "node:timers/promises";
import { hostAvailable, load, median, newPage, storeText, untilSelector, withChromium, withHost } from "./pageBench.mjs";

const rounds = Number(process.env.RUNS ?? 7);
const pace = Number(process.env.PACE_MS ?? 200);
const count = 20_000;

/** One round's typing into a search field: a query typed and deleted again, so the results rise and fall from every record to a few. */
const typing = ["0", "5", "Space", "1", "2", "Backspace", "Backspace", "Backspace", "Backspace", "Backspace", "7", "Backspace"];
/** One round's steps through the number view's four kinds, ending on another kind than it began on. */
const kindSteps = Array(3).fill(["ArrowRight", "ArrowRight", "ArrowRight", "ArrowLeft"]).flat();
/** The first key after entering a variant is left out: it pays once per page load for what the later ones find ready (the first search, cold code). */
const leftOut = 1;

/**
 * In the page: times every keydown (`window.keyTimes`, started afresh for each
 * variant), each as [ms to the next frame's animation frame callbacks, ms to
 * that frame painted]. In the host the first holds the key's handlers, the
 * render they queued and its style and layout (WebKitGTK lays out before those
 * callbacks), so the difference is the painting.
 */
const watchKeys = `window.keyTimes = [];
  if (window.keyWatcher) document.removeEventListener("keydown", window.keyWatcher, true);
  window.keyWatcher = (event) => {
    const start = event.timeStamp;
    requestAnimationFrame(() => {
      const framed = performance.now() - start;
      setTimeout(() => window.keyTimes.push([framed, performance.now() - start]));
    });
  };
  document.addEventListener("keydown", window.keyWatcher, true);`;

/** In the page: answers `window.keyTimes` once it holds this many figures. */
const untilTimed = `const [length, done] = arguments;
  const look = () => (window.keyTimes.length >= length ? done(window.keyTimes) : setTimeout(look, 5));
  look();`;

/**
 * A host script: runs `prepare`, which calls `ready()` once the variant is ready
 * for its keys (and may use `until(test, then)`), and starts the watch then.
 */
const hostScript = (prepare) => `const done = arguments[0];
  const ready = () => { ${watchKeys} done(true); };
  const until = (test, then) => (test() ? then() : setTimeout(() => until(test, then), 20));
  ${prepare}`;

/** A bare page in place of the document (what was on it is gone): `body` is its markup, `script` the code that then prepares it. */
const barePage = (body, script = "") =>
  hostScript(`document.open();
  document.write("<!doctype html><meta charset=utf-8><body>${body}</body>");
  document.close();
  ${script}
  ready();`);

const bigTable = `<table>${"<tr>".concat("<td>飞向九位</td>".repeat(10), "</tr>").repeat(40)}</table>`;

/** Sets the address fragment, waits for the selector, presses `press` (if given), waits for `focus` and focuses it. */
const appPage = (hash, selector, press, focus) =>
  hostScript(`location.hash = ${JSON.stringify(hash)};
  const field = () => document.querySelector(${JSON.stringify(focus)});
  until(() => document.querySelector(${JSON.stringify(selector)}), () => {
    ${press ? `document.querySelector(${JSON.stringify(press)}).click();` : ""}
    until(field, () => (field().focus(), ready()));
  });`);

/** A host script that answers whether the element the selector names has the focus (so that the keys went to it). */
const focused = (selector) => `arguments[0](document.activeElement === document.querySelector(${JSON.stringify(selector)}))`;
/** A host script that answers the text of the element the selector names. */
const textOf = (selector) => `arguments[0](document.querySelector(${JSON.stringify(selector)}).textContent)`;

const listField = ".search-field input";
const workspaceField = ".search-panel input[type=search]";
const nextPage = ".pc-pager-button:last-child";
const checkedKind = ".kind-chip[aria-checked=true]";

/**
 * The variants: `enter` (a script that gets the variant ready and starts the
 * watch; the bare ones replace the document, the others need the notebook's
 * page loaded), its keys, and `state` (a script answering what shows that the
 * keys did their work: the same focused field after, or a changed page or kind).
 */
const variants = [
  { name: "bare field", bare: true, enter: barePage("<input>", `document.querySelector("input").focus();`), keys: typing, state: focused("input") },
  {
    name: "bare text",
    bare: true,
    enter: barePage(
      "<p></p>",
      `const line = document.querySelector("p");
      window.lineChanges = 0;
      document.addEventListener("keydown", (event) => {
        line.textContent = event.key === "Backspace" ? line.textContent.slice(0, -1) : line.textContent + event.key;
        window.lineChanges += 1;
      });`,
    ),
    keys: typing,
    state: `arguments[0](window.lineChanges)`,
  },
  {
    name: "bare table",
    bare: true,
    enter: barePage(
      bigTable,
      `let typed = 0;
      document.addEventListener("keydown", () => { typed += 1; for (const cell of document.querySelectorAll("td")) cell.textContent = "飞向" + typed + "位"; });`,
    ),
    keys: typing,
    state: textOf("td"),
  },
  { name: "list search", enter: appPage("#/", ".list-row", ".search-bar", listField), keys: typing, state: focused(listField) },
  { name: "workspace search", enter: appPage("#/pc", ".pc-records tbody tr", ".search-bar", workspaceField), keys: typing, state: focused(workspaceField) },
  {
    name: "table page",
    enter: appPage("#/pc", ".pc-records tbody tr", null, nextPage),
    keys: Array(typing.length).fill("Enter"),
    state: textOf(".pc-pager-text"),
  },
  { name: "number view", enter: appPage("#/numbers", ".numbers-grid:not(.is-loading)", null, checkedKind), keys: kindSteps, state: textOf(checkedKind) },
];

/** Whether the keys did their work: a focused field stays focused, anything else changes. */
const worked = (before, after) => (typeof before === "boolean" ? before && after : before !== after);

/**
 * Runs the variants named, `rounds` times in turns, in one session: `run(script,
 * ...args)` (a script whose last argument answers), `press(key)` and `reload()`.
 * Answers each variant's figures per round: the means of its keys' times (as
 * `watchKeys` gives them).
 */
async function measure(session, names) {
  const chosen = variants.filter((variant) => names.includes(variant.name));
  const figures = new Map(chosen.map((variant) => [variant.name, []]));
  let appLoaded = true;
  for (let round = 0; round < rounds; round += 1) {
    for (let at = 0; at < chosen.length; at += 1) {
      const variant = chosen[(at + round) % chosen.length];
      if (!variant.bare && !appLoaded) await session.reload();
      appLoaded &&= !variant.bare;
      await session.run(variant.enter);
      const before = await session.run(variant.state);
      for (const [index, key] of variant.keys.entries()) {
        await session.press(key);
        await session.run(untilTimed, index + 1);
        await sleep(pace);
      }
      if (!worked(before, await session.run(variant.state))) throw new Error(`${variant.name}: the keys did not reach the page`);
      const times = (await session.run(untilTimed, variant.keys.length)).slice(leftOut);
      figures.get(variant.name).push([0, 1].map((part) => times.reduce((sum, time) => sum + time[part], 0) / times.length));
    }
  }
  return figures;
}

/** WebDriver's key values for the keys that are not characters. */
const webDriverKeys = { Space: " ", Backspace: "\uE003", Enter: "\uE007", ArrowLeft: "\uE012", ArrowRight: "\uE014" };

const hostSession = (host) => ({
  run: (script, ...args) => host.run(script, ...args),
  press: (key) => {
    const value = webDriverKeys[key] ?? key;
    return host.command("POST", "/actions", {
      actions: [
        {
          type: "key",
          id: "keyboard",
          actions: [
            { type: "keyDown", value },
            { type: "keyUp", value },
          ],
        },
      ],
    });
  },
  async reload() {
    await host.command("POST", "/refresh", {});
    await host.run(untilSelector, ".pc-workspace, .tab-bar");
  },
});

const chromiumSession = (page) => ({
  run: (script, ...args) => page.evaluate(`new Promise((done) => (function () { ${script} })(...${JSON.stringify(args)}, done))`),
  press: (key) => page.keyboard.press(key),
  async reload() {
    await page.reload();
    await page.waitForSelector(".pc-workspace, .tab-bar");
  },
});

const spread = (values, digits) => {
  const sorted = [...values].sort((a, b) => a - b);
  return `${median(sorted).toFixed(digits)} (${sorted[0].toFixed(digits)}–${sorted.at(-1).toFixed(digits)})`;
};

/** Prints each row against the bare field of the same rounds. */
function report(title, figures, rows) {
  const painted = (name) => figures.get(name).map((parts) => parts[1]);
  const bare = painted("bare field");
  const keys = typing.length - leftOut;
  console.log(
    `${title}: a keystroke to its painted frame (${rounds} rounds, each figure the mean of ${keys} keys; ms and ratios to the bare field paired within each round: median (min–max))`,
  );
  console.log(`  bare focused field: ${spread(bare, 1)} ms`);
  for (const { name, label, target, ratioTarget } of rows) {
    const times = painted(name);
    const ratios = times.map((time, round) => time / bare[round]);
    const met = (value, limit) => (value <= limit ? "met" : "not met");
    const targets = [
      target && `target ≤ ${target} ms: ${met(median(times), target)}`,
      ratioTarget && `≤ ${ratioTarget}× bare: ${met(median(ratios), ratioTarget)}`,
    ].filter(Boolean);
    const targetText = targets.length ? ` (${targets.join("; ")})` : "";
    const framed = median(figures.get(name).map((parts) => parts[0])).toFixed(1);
    console.log(`  ${label}: ${spread(times, 1)} ms, / bare field ${spread(ratios, 2)}${targetText}; to the frame's callbacks ${framed} ms`);
  }
}

const { notebook } = await load("./notebook.ts");
const store = storeText(notebook(count));

if (hostAvailable()) {
  await withHost({ store, seedFirst: true }, async (host) => {
    await host.run(untilSelector, ".pc-workspace");
    const figures = await measure(
      hostSession(host),
      variants.map((variant) => variant.name),
    );
    report(`desktop host, ${count} records`, figures, [
      { name: "list search", label: "list search keystroke", target: 16, ratioTarget: 3 },
      { name: "workspace search", label: "workspace search keystroke", target: 16, ratioTarget: 3 },
      { name: "table page", label: "table page switch (Enter on 下一页)", target: 16, ratioTarget: 3 },
      { name: "number view", label: "number view switch (an arrow key on the kind chips)", target: 16, ratioTarget: 3 },
      { name: "bare text", label: "floor: a bare page's line of text changed by a key" },
      { name: "bare table", label: "floor: a bare page's table of 400 cells changed by a key" },
    ]);
  });
} else console.log("desktop host: skipped (needs a host build and a display; see the command above)");

await withChromium(async ({ browser, base }) => {
  const page = await newPage(browser, { store });
  await page.goto(`${base}#/pc`);
  await page.waitForSelector(".pc-records tbody tr");
  const figures = await measure(chromiumSession(page), ["bare field", "list search", "workspace search"]);
  report(`Chromium, ${count} records`, figures, [
    { name: "list search", label: "list search keystroke", target: 12 },
    { name: "workspace search", label: "workspace search keystroke", target: 12 },
  ]);
});
