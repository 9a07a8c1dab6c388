// Scripts that drive the host's page through WebKitWebDriver's execute/async: each
// takes its arguments and answers through `done`, the last one. Run them with
// `host.run(script, ...args)`.

/** Waits until an element matching the selector holds text, and answers that text (null after 15 s). */
export const waitForText = `const [selector, done] = arguments;
  const started = Date.now();
  const look = () => {
    const element = document.querySelector(selector);
    if (element && element.textContent) return done(element.textContent);
    if (Date.now() - started > 15000) return done(null);
    setTimeout(look, 50);
  };
  look();`;

/** Waits until an element matching the selector has text matching the pattern; answers the text (null after 15 s). */
export const waitForTextMatching = `const [selector, pattern, done] = arguments;
  const started = Date.now();
  const expected = new RegExp(pattern);
  const look = () => {
    const text = document.querySelector(selector)?.textContent ?? "";
    if (expected.test(text)) return done(text);
    if (Date.now() - started > 15000) return done(null);
    setTimeout(look, 50);
  };
  look();`;

/** Clicks the first button whose trimmed text is exactly the label; answers whether there was one. */
export const clickButton = `const [label, done] = arguments;
  const button = [...document.querySelectorAll("button")].find((candidate) => candidate.textContent.trim() === label);
  if (button) button.click();
  done(Boolean(button));`;

/** Sets the address fragment, e.g. "#/settings". */
export const goTo = `const [fragment, done] = arguments;
  location.hash = fragment;
  done(null);`;

/**
 * Waits for a text field matching the selector, sets its text and sends the
 * input event the page listens to, as typing would; answers whether it found one.
 */
export const typeInto = `const [selector, text, done] = arguments;
  const started = Date.now();
  const look = () => {
    const field = document.querySelector(selector);
    if (!field && Date.now() - started < 15000) return setTimeout(look, 50);
    if (field) {
      field.value = text;
      field.dispatchEvent(new Event("input", { bubbles: true }));
    }
    done(Boolean(field));
  };
  look();`;

/** Calls a bridge command in the page: ["ok", answer] or ["error", message]. */
export const invokeInPage = `const [command, args, done] = arguments;
  window.lanxiHost.invoke(command, args).then(
    (answer) => done(["ok", answer]),
    (error) => done(["error", error instanceof Error ? error.message : String(error)]));`;

/** Waits until the interface has started (the workspace is shown, so start-up has written what it writes). */
export const workspaceShown = `const done = arguments[0];
  const poll = () => (document.querySelector(".pc-workspace") ? done(null) : setTimeout(poll, 50));
  poll();`;

/** The texts of every element matching the selector. */
export const textsOf = `const [selector, done] = arguments;
  done([...document.querySelectorAll(selector)].map((element) => element.textContent));`;

/** The address fragment, e.g. "#/r/rec.1". */
export const currentHash = `arguments[0](location.hash);`;

/** The titles of the sheets and dialogs open over the page, once keys or clicks before have had their effect. */
export const openSheets = `const done = arguments[0];
  setTimeout(() => done([...document.querySelectorAll("[aria-modal=true]")].map((sheet) => sheet.querySelector("h2")?.textContent ?? sheet.getAttribute("role"))), 300);`;
