import { afterAll, beforeAll, describe, expect, test } from "vitest";
import { goTo, waitForText } from "./pageScripts";
import { type HostSession, startHost } from "./webdriver";

/** Starts keeping every refusal of the page's security policy, for `policyRefusals`. */
const watchPolicy = `const done = arguments[0];
  window.policyRefusals = [];
  document.addEventListener("securitypolicyviolation", (event) =>
    window.policyRefusals.push(event.violatedDirective + " " + event.blockedURI + " " + event.sample));
  done(null);`;

const policyRefusals = `arguments[0](window.policyRefusals);`;

/** Waits for the plate's pressed palace and answers its name (null after 15 s). */
const pressedPalace = `const done = arguments[0];
  const started = Date.now();
  const look = () => {
    const cell = document.querySelector('.nine-palace-cell[aria-pressed="true"]');
    if (cell) return done(cell.getAttribute("aria-label"));
    if (Date.now() - started > 15000) return done(null);
    setTimeout(look, 50);
  };
  look();`;

/** Presses a view button of the reference page, then a figure sub-view button, both by their text. */
const showFigure = `const [view, figure, done] = arguments;
  const press = (selector, label) => [...document.querySelectorAll(selector)].find((button) => button.textContent.trim() === label)?.click();
  press(".reference-views button", view);
  setTimeout(() => { press(".figure-subviews button", figure); done(null); }, 50);`;

/**
 * Waits for the figure stage's picture and answers how it shows: a drawing's paper colour
 * beside the theme's surface colour, or a photograph's natural size (null after 15 s).
 */
const stagePicture = `const done = arguments[0];
  const started = Date.now();
  const look = () => {
    const drawing = document.querySelector(".figure-stage .figure-picture svg");
    const photograph = document.querySelector(".figure-stage img.figure-picture");
    if (drawing) {
      const probe = document.createElement("span");
      probe.style.color = "var(--surface)";
      document.body.append(probe);
      const surface = getComputedStyle(probe).color;
      probe.remove();
      return done({ paper: getComputedStyle(drawing.querySelector("rect")).fill, surface, texts: drawing.querySelectorAll("text").length });
    }
    if (photograph && photograph.complete && photograph.naturalWidth > 0) return done({ width: photograph.naturalWidth, height: photograph.naturalHeight });
    if (Date.now() - started > 15000) return done(null);
    setTimeout(look, 50);
  };
  look();`;

/** Opens the viewer with "全屏看图", then closes it with Escape; answers the dialog's name and whether it went. */
const viewerRoundTrip = `const done = arguments[0];
  [...document.querySelectorAll(".figure-stage button")].find((button) => button.textContent.trim() === "全屏看图").click();
  setTimeout(() => {
    const dialog = document.querySelector("[role=dialog]");
    const name = dialog ? document.getElementById(dialog.getAttribute("aria-labelledby")).textContent : null;
    const drawn = Boolean(dialog && dialog.querySelector(".figure-picture svg"));
    document.dispatchEvent(new KeyboardEvent("keydown", { key: "Escape", bubbles: true }));
    setTimeout(() => done({ name, drawn, closed: document.querySelector("[role=dialog]") === null }), 100);
  }, 300);`;

describe("经藏 in the desktop host", () => {
  let host: HostSession;
  beforeAll(async () => {
    host = await startHost();
    await host.run(waitForText, ".pc-workspace");
    await host.run(watchPolicy);
  });
  afterAll(async () => {
    await host?.close();
  });

  test("shows the page with 坎 open and marked on the plate", async () => {
    await host.run(goTo, "#/docs");
    expect(await host.run(waitForText, ".reference-section-title")).toBe("洛书九宫");
    expect(await host.run(pressedPalace)).toBe("坎卦·一");
    expect(await host.run(waitForText, '[id="palace-row-1"] .knowledge-line dd')).toBe("坎宫 · 正北");
  });

  test("places the drawings inline in the theme's colours and shows the photograph, within the policy", async () => {
    await host.run(showFigure, "河图洛书", "相位图");
    const xiangwei = await host.run<{ paper: string; surface: string; texts: number }>(stagePicture);
    expect(xiangwei.paper).toBe(xiangwei.surface);
    expect(xiangwei.paper).not.toBe("rgb(0, 0, 0)"); // a colour variable the engine ignored would paint black
    expect(xiangwei.texts).toBeGreaterThan(40);
    expect(await host.run(viewerRoundTrip)).toEqual({ name: "相位图 · 三观界形法术数图", drawn: true, closed: true });

    await host.run(showFigure, "河图洛书", "算法图");
    const suanshu = await host.run<{ paper: string; surface: string }>(stagePicture);
    expect(suanshu.paper).toBe(suanshu.surface);

    await host.run(showFigure, "河图洛书", "手稿原图");
    expect(await host.run(stagePicture)).toEqual({ width: 1400, height: 1867 });
    expect(await host.run(policyRefusals)).toEqual([]);
  });
});
