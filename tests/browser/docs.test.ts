import { createHash } from "node:crypto";
import { expect, test, type Page } from "@playwright/test";
import { expectAccessible } from "./accessibility";

/**
 * Serves the start page with the desktop host's rule for styles: inline style elements
 * only by their hashes, no style attributes. A drawing placed inline with a style of its
 * own would be refused there, and the page reports every refusal.
 */
async function serveWithStylePolicy(page: Page) {
  await page.route(/\/(index\.html)?(\?.*)?$/, async (route) => {
    const response = await route.fetch();
    const html = await response.text();
    const hashes = [...html.matchAll(/<style(?:\s[^>]*)?>([\s\S]*?)<\/style>/gi)].map(
      (match) =>
        `'sha256-${createHash("sha256")
          .update(match[1] ?? "", "utf8")
          .digest("base64")}'`,
    );
    await route.fulfill({ response, body: html, headers: { ...response.headers(), "content-security-policy": `style-src 'self' ${hashes.join(" ")}` } });
  });
}

/** Console errors, page errors and policy refusals, as they happen. */
async function watchProblems(page: Page): Promise<string[]> {
  const problems: string[] = [];
  page.on("console", (message) => {
    // The preview server has no favicon; the interface asks for none.
    if (message.type() === "error" && !message.location().url.endsWith("/favicon.ico")) problems.push(`console: ${message.text()}`);
  });
  page.on("pageerror", (error) => problems.push(`error: ${error.message}`));
  await page.exposeFunction("reportPolicyViolation", (text: string) => problems.push(`policy: ${text}`));
  await page.addInitScript(() => {
    document.addEventListener("securitypolicyviolation", (event) => {
      (window as unknown as { reportPolicyViolation: (text: string) => void }).reportPolicyViolation(
        `${event.violatedDirective} ${event.blockedURI} ${event.sample}`,
      );
    });
  });
  return problems;
}

const plateCell = (page: Page, label: string) => page.getByRole("group", { name: "九宫与太极关系图" }).getByRole("button", { name: label });
const pressedCells = (page: Page) => page.locator('.nine-palace-cell[aria-pressed="true"]');
const row = (page: Page, id: string) => page.locator(`[id="${id}"]`);
const rowHead = (page: Page, id: string) => row(page, id).locator(".reference-row-head");
const viewButton = (page: Page, label: string) => page.locator(".reference-views").getByRole("button", { name: label, exact: true });
const searchField = (page: Page) => page.getByRole("searchbox", { name: "搜索经藏" });

test.beforeEach(async ({ page }) => {
  await page.addInitScript(() => localStorage.setItem("lanxi.settings", JSON.stringify({ theme: "zhi", size: "normal" })));
});

test.describe("the palace view", () => {
  test("first shows 坎 open and marked on the plate, the centre inert", async ({ page }) => {
    const problems = await watchProblems(page);
    await serveWithStylePolicy(page);
    await page.goto("/#/docs");
    await expect(page.getByRole("heading", { level: 1, name: "经藏" })).toBeVisible();
    await expect(page.getByText("澄川札记 · 经藏")).toBeVisible();
    await expect(page.getByText("九宫八卦 · 河图洛书 · 只读")).toBeVisible();
    await expect(searchField(page)).toHaveAttribute("placeholder", "搜卦名、宫位、关键词");
    await expect(page.locator(".reference-views button")).toHaveText(["九宫", "八卦", "六十四卦", "河图洛书"]);
    await expect(viewButton(page, "九宫")).toHaveAttribute("aria-pressed", "true");
    await expect(page.locator(".reference-section-head")).toHaveText("洛书九宫戴九履一 · 左三右七 · 二四为肩 · 六八为足");

    await expect(rowHead(page, "palace-row-1")).toHaveAttribute("aria-expanded", "true");
    await expect(row(page, "palace-row-1").locator(".knowledge-panel")).toContainText("宫位坎宫 · 正北洛书数1五行水对应卦坎关键词水 · 险 · 陷");
    await expect(page.locator(".reference-row-body")).toHaveCount(1);
    await expect(pressedCells(page)).toHaveAttribute("aria-label", "坎卦·一");
    const outline = page.locator(".nine-palace-outline");
    expect(await outline.evaluate((rect) => ["x", "y", "stroke"].map((name) => rect.getAttribute(name)))).toEqual(["230", "370", "var(--np-red)"]);
    const tints = await page
      .locator(".plate-tint")
      .evaluateAll((rects) => rects.map((rect) => `${rect.getAttribute("x")},${rect.getAttribute("y")}:${rect.getAttribute("fill-opacity")}`));
    // The selected cell and its label plate at 13 %, every other cell and plate at 7 %.
    expect(tints.filter((tint) => tint.endsWith(":0.13"))).toEqual(["230,370:0.13", "244,464:0.13"]);
    expect(tints).toHaveLength(17);

    // Eight pressable palaces; the centre is no button and a press on it changes nothing.
    await expect(page.locator(".nine-palace-cell")).toHaveCount(8);
    await page.locator(".nine-palace-drawing").click({ position: { x: 165, y: 150 } }); // the centre cell, away from the taiji
    await expect(pressedCells(page)).toHaveAttribute("aria-label", "坎卦·一");

    await expect(row(page, "palace-row-5").locator(".reference-row-glyph")).toHaveText("中");
    await rowHead(page, "palace-row-5").click();
    await expect(row(page, "palace-row-5")).toContainText("对应卦中宫无卦");
    await expect(pressedCells(page)).toHaveCount(0); // the centre has no cell button to mark
    expect(problems).toEqual([]);
  });

  test("the label plates lie over the circulation circle, which they hide where it passes them", async ({ page }) => {
    await page.goto("/#/docs");
    const drawnUnder = await page.locator(".nine-palace-drawing").evaluate((svg) => {
      const circle = [...svg.querySelectorAll("path[marker-end]")];
      const labels = [...svg.querySelectorAll("text")].filter((text) => /卦·/.test(text.textContent ?? ""));
      // A later element paints over an earlier one: a label before any part of the circle lies under it.
      const under = labels.filter((label) => circle.some((part) => part.compareDocumentPosition(label) & Node.DOCUMENT_POSITION_PRECEDING));
      return { labels: labels.length, under: under.map((label) => label.textContent) };
    });
    expect(drawnUnder).toEqual({ labels: 8, under: [] });
  });

  test("closing the open row leaves every row closed and the plate unmarked", async ({ page }) => {
    await page.goto("/#/docs");
    await rowHead(page, "palace-row-1").click();
    await expect(rowHead(page, "palace-row-1")).toHaveAttribute("aria-expanded", "false");
    await expect(page.locator(".reference-row-body")).toHaveCount(0);
    await expect(pressedCells(page)).toHaveCount(0);
    await expect(page.locator(".nine-palace-outline")).toHaveCount(0);
    expect(await page.locator(".plate-tint").evaluateAll((rects) => rects.every((rect) => rect.getAttribute("fill-opacity") === "0.07"))).toBe(true);
  });

  test("switching views resets the open entry", async ({ page }) => {
    await page.goto("/#/docs");
    await rowHead(page, "palace-row-4").click();
    await expect(pressedCells(page)).toHaveAttribute("aria-label", "巽卦·四");
    await viewButton(page, "八卦").click();
    await expect(page.locator(".reference-section-head")).toHaveText("八卦共 8 条 · 点任一条展开");
    await expect(rowHead(page, "gua-row-ba.qian")).toHaveAttribute("aria-expanded", "true");
    await expect(row(page, "gua-row-ba.qian")).toContainText("象与方位天 · 西北 · 金");
    await viewButton(page, "六十四卦").click();
    await expect(page.locator(".reference-row")).toHaveCount(64);
    await expect(row(page, "gua-row-hx.0001")).toContainText("上下卦乾 上 · 乾 下");
    await expect(row(page, "gua-row-hx.0003").locator(".reference-row-summary")).toHaveText("");
    await viewButton(page, "九宫").click();
    await expect(rowHead(page, "palace-row-1")).toHaveAttribute("aria-expanded", "true");
    await expect(pressedCells(page)).toHaveAttribute("aria-label", "坎卦·一");
  });

  test("a palace cell press opens its row and scrolls it into view; cells answer the keyboard", async ({ page }) => {
    await page.setViewportSize({ width: 390, height: 844 });
    await page.goto("/#/docs");
    await expect(row(page, "palace-row-9")).not.toBeInViewport();
    await plateCell(page, "离卦·九").click();
    await expect(rowHead(page, "palace-row-9")).toHaveAttribute("aria-expanded", "true");
    await expect(row(page, "palace-row-9")).toBeInViewport();
    await expect(rowHead(page, "palace-row-1")).toHaveAttribute("aria-expanded", "false");

    await plateCell(page, "乾卦·六").focus();
    await page.keyboard.press("Enter");
    await expect(pressedCells(page)).toHaveAttribute("aria-label", "乾卦·六");
    await expect(rowHead(page, "palace-row-6")).toHaveAttribute("aria-expanded", "true");
  });
});

test("with the largest text size the plate texts grow by 8 %, the Hetu–Luoshu numbers by the full factor", async ({ page }) => {
  await page.addInitScript(() => localStorage.setItem("lanxi.settings", JSON.stringify({ theme: "zhi", size: "xxlarge" })));
  await page.goto("/#/docs");
  const sizes = (selector: string) => page.locator(selector).evaluateAll((texts) => texts.map((text) => text.getAttribute("font-size")));
  await expect(page.locator(".nine-palace-drawing")).toBeVisible();
  // Eight labels at 24 px, the two ring texts and the centre title at 22 px, the centre's second line at 15 px: all × 1.08.
  expect(await sizes(".nine-palace-drawing text")).toEqual([...Array(8).fill("25.92"), "23.76", "23.76", "23.76", "16.2"]);
  await viewButton(page, "河图洛书").click();
  const drawing = page.getByRole("img", { name: "河图洛书（手稿重绘）" });
  expect(await drawing.locator("g[font-size]").getAttribute("font-size")).toBe("40.12"); // the numbers: 34 px × 1.18
  expect(await drawing.locator("text", { hasText: "燕子" }).getAttribute("font-size")).toBe("11"); // notes keep their size
});

test.describe("the search", () => {
  test("shows hits in order with their kind and meta, and a hit opens its row", async ({ page }) => {
    await page.goto("/#/docs");
    await searchField(page).fill("乾");
    const hits = page.locator(".reference-hit");
    await expect(hits).toHaveText(["九宫乾宫西北 · 金", "八卦乾天 · 西北 · 金", "六十四卦乾为天乾上 · 乾下", /^八卦离/]);
    await expect(page.locator(".reference-views")).toHaveCount(0);
    // The meta stands muted at the right, cut with an ellipsis when it does not fit.
    const look = (selector: string) =>
      hits
        .first()
        .locator(selector)
        .evaluate((element) => [getComputedStyle(element).textAlign, getComputedStyle(element).textOverflow, getComputedStyle(element).color]);
    const [metaAlign, metaOverflow, metaColour] = await look(".reference-hit-meta");
    expect([metaAlign, metaOverflow]).toEqual(["right", "ellipsis"]);
    expect(metaColour).not.toBe((await look(".reference-hit-name"))[2]);
    await expectAccessible(page);
    await hits.nth(1).click();
    await expect(searchField(page)).toHaveValue("");
    await expect(viewButton(page, "八卦")).toHaveAttribute("aria-pressed", "true");
    await expect(rowHead(page, "gua-row-ba.qian")).toHaveAttribute("aria-expanded", "true");
  });

  test("clears with 清空, shows the views for spaces and the empty state without hits", async ({ page }) => {
    await page.goto("/#/docs");
    await searchField(page).fill("   ");
    await expect(viewButton(page, "九宫")).toBeVisible();
    await page.getByRole("button", { name: "清空" }).click();
    await expect(searchField(page)).toHaveValue("");
    await expect(page.getByRole("button", { name: "清空" })).toHaveCount(0);
    await searchField(page).fill("不存在的词");
    await expect(page.getByText("没有找到")).toBeVisible();
    await expect(page.getByText("换个卦名、宫位或关键词试试")).toBeVisible();
  });

  test("a figure hit opens the viewer over the figure view; Escape closes it, a press on the figure does not", async ({ page }) => {
    const problems = await watchProblems(page);
    await serveWithStylePolicy(page);
    await page.goto("/#/docs");
    await searchField(page).fill("相位");
    await page.locator(".reference-hit", { hasText: "相位图 · 三观界形法术数图" }).click();
    const viewer = page.getByRole("dialog", { name: "相位图 · 三观界形法术数图" });
    await expect(viewer).toBeVisible();
    await expect(viewer.locator(".figure-picture svg")).toBeVisible();
    await expect(viewer).toContainText("底部以洛书九宫为盘");
    await expect(viewButton(page, "河图洛书")).toHaveAttribute("aria-pressed", "true");
    await expect(page.getByRole("group", { name: "河图洛书内容" }).getByRole("button", { name: "相位图" })).toHaveAttribute("aria-pressed", "true");
    await expectAccessible(page, "[role=dialog]");

    await viewer.locator(".figure-picture").click();
    await expect(viewer).toBeVisible();
    await page.keyboard.press("Escape");
    await expect(viewer).toHaveCount(0);
    await expect(page.getByRole("button", { name: "全屏查看相位图 · 三观界形法术数图" })).toBeVisible();
    expect(problems).toEqual([]);
  });
});

test.describe("the figure view", () => {
  test("shows the plate, each figure in its sub-view and the viewer closing on its backdrop and 关闭", async ({ page }) => {
    const problems = await watchProblems(page);
    await serveWithStylePolicy(page);
    await page.goto("/#/docs");
    await viewButton(page, "河图洛书").click();
    const subViews = page.getByRole("group", { name: "河图洛书内容" }).getByRole("button");
    await expect(subViews).toHaveText(["河图洛书", "相位图", "算法图", "手稿原图"]);
    await expect(subViews.first()).toHaveAttribute("aria-pressed", "true");
    await expect(page.getByRole("img", { name: "河图洛书（手稿重绘）" })).toBeVisible();
    await expect(page.locator(".hetu-luoshu-caption dt")).toHaveText(["推术", "河图 · 先天八卦", "口诀", "洛书 · 后天八卦", "口诀", "手稿示例", "取术"]);
    await expect(page.getByText("相位图 / 算法图已先出手绘参考稿；具体取数法以你的手稿 / 口传为准。图片随版本内置、不联网。")).toBeVisible();
    await expectAccessible(page);

    // The plate's full-screen view: the drawing does not close it, a press beside it does.
    await page.getByRole("button", { name: "全屏看图" }).click();
    const full = page.getByRole("dialog", { name: "河图洛书" });
    await full.locator(".hetu-luoshu-full-drawing").click();
    await expect(full).toBeVisible();
    await page.mouse.click(5, 400);
    await expect(full).toHaveCount(0);

    await subViews.nth(1).click();
    const drawing = page.locator(".figure-stage .figure-picture svg");
    await expect(drawing).toBeVisible();
    // Inline, the drawing takes the theme's colours: its paper is the theme's surface.
    expect(await drawing.evaluate((svg) => getComputedStyle(svg.querySelector("rect") as Element).fill)).toBe("rgb(251, 247, 238)");

    await subViews.nth(3).click();
    await page.getByRole("button", { name: "全屏查看手稿原图" }).click();
    const viewer = page.getByRole("dialog", { name: "手稿原图" });
    await expect(viewer.getByRole("img", { name: "手稿原图" })).toBeVisible();
    expect(await viewer.getByRole("img", { name: "手稿原图" }).evaluate((image: HTMLImageElement) => [image.naturalWidth, image.naturalHeight])).toEqual([
      1400, 1867,
    ]);
    await page.mouse.click(5, 5);
    await expect(viewer).toHaveCount(0);
    await page.getByRole("button", { name: "全屏看图" }).click();
    await page.getByRole("dialog", { name: "手稿原图" }).getByRole("button", { name: "关闭" }).click();
    await expect(page.getByRole("dialog")).toHaveCount(0);
    expect(problems).toEqual([]);
  });

  test("loads no drawing and no photograph until a figure is shown", async ({ page }) => {
    const requested: string[] = [];
    page.on("request", (request) => requested.push(request.url()));
    await page.goto("/#/docs");
    await expect(page.locator(".nine-palace-plate")).toBeVisible();
    await viewButton(page, "河图洛书").click();
    await expect(page.locator(".hetu-luoshu-plate")).toBeVisible();
    expect(requested.filter((url) => /xiangwei|suanshu|hetu-luoshu/.test(url))).toEqual([]);
    await page.getByRole("group", { name: "河图洛书内容" }).getByRole("button", { name: "算法图" }).click();
    await expect(page.locator(".figure-stage .figure-picture svg")).toBeVisible();
    expect(requested.filter((url) => /xiangwei|suanshu|hetu-luoshu/.test(url)).map((url) => url.split("/").pop()?.split("-")[0])).toEqual(["suanshu"]);
  });
});
