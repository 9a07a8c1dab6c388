import { afterAll, beforeAll, describe, expect, test } from "vitest";
import { type LayoutDriver, layoutPass } from "../layout/pass";
import { layoutScreens, windows } from "../layout/screens";
import { waitForText } from "./pageScripts";
import { type HostSession, startHost } from "./webdriver";

/**
 * Goes to the fragment and loads the page afresh, after this script has answered;
 * the history entry's state goes too, or a page level it holds would open again.
 */
const reloadAt = `const [fragment, done] = arguments;
  history.replaceState(null, "", fragment);
  setTimeout(() => location.reload(), 0);
  done(null);`;

describe("layouts at the desktop windows and every text size in the host", () => {
  let host: HostSession;
  beforeAll(async () => {
    host = await startHost();
    await host.run(waitForText, ".pc-workspace");
  });
  afterAll(async () => host?.close());

  const driver: LayoutDriver = {
    windows: windows.filter((window) => window.desktop),
    resize: (width, height) => host.resize(width, height),
    load: async (route) => {
      await host.run(reloadAt, route);
      await new Promise((wait) => setTimeout(wait, 200));
      await host.run(waitForText, "h1");
    },
    run: (body) =>
      host.run(`const done = arguments[arguments.length - 1];
      (async () => { ${body} })().then(done, (error) => done("the page's script failed: " + error));`),
  };

  for (const screen of layoutScreens) {
    test(`${screen.name} holds`, async () => {
      expect(await layoutPass(driver, screen)).toEqual([]);
    });
  }
});
