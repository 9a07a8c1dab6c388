import { expect, test } from "./harness";

test.beforeEach(async ({ page, harnessUrl }) => {
  await page.goto(`${harnessUrl}?mode=drawings`);
});

test("a page header without count, description or action shows only the kicker, the emblem and the title", async ({ page }) => {
  const bare = page.locator("#bare .page-header");
  await expect(bare.locator(".page-header-kicker")).toHaveText("澄川札记 · 术普");
  await expect(bare.getByRole("heading", { level: 1 })).toHaveText("术普");
  await expect(bare.locator("svg")).toHaveCount(1);
  await expect(bare.locator(".page-header-count, .page-header-description, .page-header-action")).toHaveCount(0);
  expect(await bare.locator("svg").evaluate((svg) => [svg.getAttribute("width"), getComputedStyle(svg).opacity])).toEqual(["48", "0.82"]);

  const full = page.locator("#full .page-header");
  await expect(full.locator(".page-header-count")).toHaveText("3");
  await expect(full.locator(".page-header-description")).toHaveText("覆盖 3 个数");
  await expect(full.getByRole("button", { name: "新增记录" })).toBeVisible();
});

test("the emblem's trigrams read 巽 离 坤 / 震 · 兑 / 艮 坎 乾, each drawn top line first", async ({ page }) => {
  const trigrams = await page.locator("#bare svg [data-trigram]").evaluateAll((paths) =>
    paths.map((path) => {
      const box = (path as SVGGraphicsElement).getBBox();
      // A solid line is one segment of 12 units; a broken one two segments of 4.5.
      const lines = (path.getAttribute("d") ?? "").match(/M[^M]+/g) ?? [];
      const byRow = new Map<number, number>();
      for (const line of lines) {
        const y = Number(line.split(" ")[1]?.split("H")[0]);
        byRow.set(y, (byRow.get(y) ?? 0) + 1);
      }
      const pattern = [...byRow.entries()].sort((a, b) => a[0] - b[0]).map(([, segments]) => (segments === 1 ? "—" : "- -"));
      return {
        name: path.getAttribute("data-trigram"),
        row: Math.round((box.y + box.height / 2 - 11) / 22),
        column: Math.round((box.x + box.width / 2 - 11) / 22),
        pattern,
      };
    }),
  );
  const grid = [0, 1, 2].map((row) => [0, 1, 2].map((column) => trigrams.find((entry) => entry.row === row && entry.column === column)?.name ?? "·").join(" "));
  expect(grid).toEqual(["巽 离 坤", "震 · 兑", "艮 坎 乾"]);
  const patterns = Object.fromEntries(trigrams.map((entry) => [entry.name, entry.pattern.join(" | ")]));
  expect(patterns).toEqual({
    乾: "— | — | —",
    坤: "- - | - - | - -",
    震: "- - | - - | —",
    巽: "— | — | - -",
    坎: "- - | — | - -",
    离: "— | - - | —",
    艮: "— | - - | - -",
    兑: "- - | — | —",
  });
});

test("the doodle is 148 wide, centred, muted", async ({ page }) => {
  const doodle = page.locator("svg.doodle");
  expect(await doodle.evaluate((svg) => [svg.getAttribute("viewBox"), svg.getBoundingClientRect().width, getComputedStyle(svg).opacity])).toEqual([
    "0 0 200 100",
    148,
    "0.85",
  ]);
  await page.setViewportSize({ width: 400, height: 700 });
  expect(await doodle.evaluate((svg) => svg.getBoundingClientRect().width)).toBe(124);
});
