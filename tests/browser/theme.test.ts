import type { Page } from "@playwright/test";
import { expect, test } from "./harness";

async function storeSettings(page: Page, text: string) {
  await page.route("**/blank", (route) => route.fulfill({ contentType: "text/html", body: "<!doctype html><title>blank</title>" }));
  await page.goto("/blank");
  await page.evaluate((value) => localStorage.setItem("lanxi.settings", value), text);
}

/** Holds the stylesheet back until released, so the page can be looked at before it arrives. */
async function holdStylesheet(page: Page) {
  let release: () => void = () => undefined;
  const released = new Promise<void>((resolve) => (release = resolve));
  await page.route("**/assets/*.css", async (route) => {
    await released;
    await route.continue();
  });
  return release;
}

const rootLook = (page: Page) =>
  page.evaluate(() => ({
    theme: document.documentElement.dataset.theme,
    size: document.documentElement.dataset.size,
    background: getComputedStyle(document.documentElement).backgroundColor,
    stylesheets: [...document.styleSheets].filter((sheet) => sheet.href !== null).length,
  }));

test("a stored pu theme paints the dark background before the stylesheet has arrived", async ({ page }) => {
  await storeSettings(page, '{"theme":"pu","size":"large"}');
  const release = await holdStylesheet(page);
  await page.goto("/", { waitUntil: "commit" });
  await page.waitForFunction(() => document.body !== null);
  expect(await rootLook(page)).toEqual({ theme: "pu", size: "large", background: "rgb(8, 14, 23)", stylesheets: 0 });
  release();
  await expect(page.getByRole("navigation", { name: "主导航" })).toBeVisible();
  await expect(page.locator('meta[name="theme-color"]')).toHaveAttribute("content", "#080E17");
  expect((await rootLook(page)).background).toBe("rgb(8, 14, 23)");
  await page.reload();
  expect(await rootLook(page)).toMatchObject({ theme: "pu", size: "large" });
});

test("stored settings the interface does not know load as shouhui and normal", async ({ page }) => {
  await storeSettings(page, '{"theme":"dark","size":"huge"}');
  const release = await holdStylesheet(page);
  await page.goto("/", { waitUntil: "commit" });
  await page.waitForFunction(() => document.body !== null);
  expect(await rootLook(page)).toMatchObject({ theme: "shouhui", size: "normal", background: "rgb(255, 255, 255)" });
  release();
  await expect(page.getByRole("navigation", { name: "主导航" })).toBeVisible();
  await expect(page.locator('meta[name="theme-color"]')).toHaveAttribute("content", "#FFFFFF");
});

test("each theme and size sets its tokens on the root", async ({ page }) => {
  await page.goto("/");
  await expect(page.getByRole("navigation", { name: "主导航" })).toBeVisible();
  const tokens = await page.evaluate(() => {
    const root = document.documentElement;
    const read = (theme: string, size: string) => {
      root.dataset.theme = theme;
      root.dataset.size = size;
      const style = getComputedStyle(root);
      return [style.getPropertyValue("--bg").trim(), style.getPropertyValue("--fs").trim(), style.getPropertyValue("--font-serif").includes("Kaiti")];
    };
    return [read("shouhui", "normal"), read("jin", "large"), read("zhi", "xlarge"), read("pu", "xxlarge")];
  });
  expect(tokens).toEqual([
    ["#fff", "18px", true],
    ["#0b0908", "20px", false],
    ["#eae2d2", "22px", false],
    ["#080e17", "24px", false],
  ]);
});

test.describe("appearance settings of the running page", () => {
  test("choosing pu stores it, sets the root attribute and the browser theme colour at once", async ({ page, harnessUrl }) => {
    await page.goto(harnessUrl);
    const result = await page.evaluate(() => {
      window.harness.chooseSetting({ theme: "pu" });
      window.harness.chooseSetting({ size: "xlarge" });
      return {
        theme: document.documentElement.dataset.theme,
        size: document.documentElement.dataset.size,
        meta: document.querySelector('meta[name="theme-color"]')?.getAttribute("content"),
        stored: localStorage.getItem("lanxi.settings"),
      };
    });
    expect(result).toEqual({ theme: "pu", size: "xlarge", meta: "#080E17", stored: '{"theme":"pu","size":"xlarge"}' });
  });

  test("a demonstration build forces shouhui on its first start only", async ({ page, harnessUrl }) => {
    await page.goto(harnessUrl);
    const result = await page.evaluate(() => {
      localStorage.setItem("lanxi.settings", '{"theme":"jin","size":"large"}');
      window.harness.applyStartupAppearance(true);
      const first = [document.documentElement.dataset.theme, localStorage.getItem("lanxi.settings"), localStorage.getItem("lanxi.visual.d66")];
      localStorage.setItem("lanxi.settings", '{"theme":"zhi","size":"large"}');
      window.harness.applyStartupAppearance(true);
      return { first, second: document.documentElement.dataset.theme };
    });
    expect(result).toEqual({ first: ["shouhui", '{"theme":"shouhui","size":"large"}', "1"], second: "zhi" });
  });
});

test("each theme's paper is a tile of its own size painted over the background, with no blended layer", async ({ page }) => {
  await page.goto("/");
  await expect(page.getByRole("navigation", { name: "主导航" })).toBeVisible();
  const papers = await page.evaluate(async () => {
    const root = document.documentElement;
    const read = async (theme: string) => {
      root.dataset.theme = theme;
      const body = getComputedStyle(document.body);
      const address = /url\("?([^")]+)"?\)/.exec(body.backgroundImage)?.[1] ?? "";
      const tile = new Image();
      tile.src = address;
      await tile.decode();
      const blended = [...document.querySelectorAll("*")].some((element) =>
        ["", "::before", "::after"].some((part) => getComputedStyle(element, part || null).mixBlendMode !== "normal"),
      );
      return [theme, `${tile.naturalWidth}px ${tile.naturalHeight}px`, body.backgroundSize.split(",")[0]?.trim(), blended];
    };
    const answers = [];
    for (const theme of ["shouhui", "jin", "zhi", "pu"]) answers.push(await read(theme));
    return answers;
  });
  expect(papers).toEqual([
    ["shouhui", "180px 180px", "180px 180px", false],
    ["jin", "160px 160px", "160px 160px", false],
    ["zhi", "160px 160px", "160px 160px", false],
    ["pu", "44px 44px", "44px 44px", false],
  ]);
});

test("digits and Latin letters are drawn in the face of the Chinese beside them", async ({ page }) => {
  await page.goto("/");
  await expect(page.locator(".list-group-count").first()).toBeVisible();
  const session = await page.context().newCDPSession(page);
  await session.send("DOM.enable");
  await session.send("CSS.enable");
  const { root } = await session.send("DOM.getDocument");
  const faces = async (selector: string) => {
    const { nodeId } = await session.send("DOM.querySelector", { nodeId: root.nodeId, selector });
    const { fonts } = await session.send("CSS.getPlatformFontsForNode", { nodeId });
    return fonts.map((font) => font.familyName);
  };
  // "34 条" in a group's heading, and the count in a kind's chip.
  expect(await faces(".list-group-count")).toEqual(["Noto Sans CJK SC"]);
  expect(await faces(".kind-chip-count")).toEqual(["Noto Sans CJK SC"]);
});

test("the centred sheet draws its theme's shadow from a picture, as the blurred shadow looked, and blurs nothing", async ({ page }) => {
  await page.setViewportSize({ width: 1280, height: 840 });
  await page.goto("/");
  await page.getByRole("button", { name: "打开号码搜索" }).click();
  const sheet = page.locator(".sheet");
  await expect(sheet).toBeVisible();
  await page.evaluate(async () => {
    await Promise.all(document.getAnimations().map((animation) => animation.finished));
    // The caret blinks between two pictures.
    const still = new CSSStyleSheet();
    still.replaceSync("* { caret-color: transparent !important; }");
    document.adoptedStyleSheets = [still];
  });
  const box = await sheet.boundingBox();
  if (!box) throw new Error("the sheet has no box");
  // The shadow's reach around the sheet.
  const clip = { x: Math.round(box.x) - 80, y: Math.round(box.y) - 60, width: Math.round(box.width) + 160, height: Math.round(box.height) + 160 };
  /** The largest channel difference between two pictures of the same size, and how many pixels are more than 2 levels off. */
  const difference = (first: Buffer, second: Buffer) =>
    page.evaluate(
      async ([a, b]) => {
        const pixels = async (base64: string) => {
          const picture = await createImageBitmap(await (await fetch(`data:image/png;base64,${base64}`)).blob());
          const context = new OffscreenCanvas(picture.width, picture.height).getContext("2d");
          if (!context) throw new Error("no canvas");
          context.drawImage(picture, 0, 0);
          return context.getImageData(0, 0, picture.width, picture.height).data;
        };
        const [left, right] = [await pixels(a), await pixels(b)];
        let largest = 0;
        let off = 0;
        for (let index = 0; index < left.length; index += 1) {
          const gap = Math.abs((left[index] ?? 0) - (right[index] ?? 0));
          largest = Math.max(largest, gap);
          if (gap > 2 && index % 4 === 0) off += 1;
        }
        return { largest, off };
      },
      [first.toString("base64"), second.toString("base64")] as const,
    );
  const looks = [];
  for (const theme of ["shouhui", "jin", "zhi", "pu"]) {
    const drawn = await page.evaluate((name) => {
      document.documentElement.dataset.theme = name;
      const style = getComputedStyle(document.querySelector(".sheet") as Element);
      return { theme: name, shadow: style.boxShadow, picture: /sheet-shadow-\d+/.test(style.borderImageSource) };
    }, theme);
    const picture = await page.screenshot({ clip });
    // The sheet as it was drawn before: a blurred shadow and a border.
    await page.evaluate(() => {
      const before = new CSSStyleSheet();
      before.replaceSync(".sheet { border-image: none !important; outline: none !important; box-shadow: 0 18px 48px #00000047 !important; }");
      document.adoptedStyleSheets = [...document.adoptedStyleSheets, before];
    });
    const blurred = await page.screenshot({ clip });
    await page.evaluate(() => (document.adoptedStyleSheets = document.adoptedStyleSheets.slice(0, 1)));
    const { largest, off } = await difference(picture, blurred);
    // The edge's corners are smoothed a little otherwise as an outline; a misplaced picture is off over thousands of pixels.
    looks.push({ ...drawn, close: largest <= 40 && off <= (clip.width * clip.height) / 1000 });
  }
  expect(looks).toEqual(["shouhui", "jin", "zhi", "pu"].map((theme) => ({ theme, shadow: "none", picture: true, close: true })));
});
