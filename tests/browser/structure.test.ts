import { expect, test, type Page } from "@playwright/test";
import { screens } from "./screens";

type Role = Parameters<Page["getByRole"]>[0];

// The names that the pages give their groups and controls, as a reader of the page hears them (the
// search bar's name goes on with the query or placeholder it shows).
const named: { [screen: string]: [Role, string | RegExp][] } = {
  观象: [
    ["radiogroup", "按号码分类筛选"],
    ["button", "新增记录"],
    ["button", /^打开号码搜索/],
    ["button", "更多操作"],
  ],
  record: [
    ["button", "返回"],
    ["button", "编辑"],
  ],
  compose: [
    ["button", "返回"],
    ["radiogroup", "号码分类"],
    ["radiogroup", "平码或特码"],
    ["textbox", "号码"],
    ["switch", "记录时间"],
  ],
  术普: [
    ["radiogroup", "术的类型"],
    ["radiogroup", "平码或特码"],
    ["group", "号码列表"],
  ],
  推算: [
    ["button", "新增推算"],
    ["button", "编辑这组推算"],
    ["button", "删除这组推算"],
  ],
  "推算 form": [
    ["textbox", "平码第 1 位"],
    ["textbox", "特码第 1 位"],
  ],
  经藏: [["searchbox", "搜索经藏"]],
  "经藏 figures": [["group", "河图洛书内容"]],
  import: [["button", "返回"]],
  workspace: [
    ["navigation", "PC 导航"],
    ["checkbox", "选中本页"],
    ["button", /^打开号码搜索/],
  ],
};

test.describe("names and structure", () => {
  for (const screen of screens) {
    test(`${screen.name}: one h1, one main area, its navigation, and its named groups and controls`, async ({ page }) => {
      await screen.open(page);
      await expect(page.locator("h1")).toHaveCount(1);
      await expect(page.getByRole("main")).toHaveCount(1);
      const navigation = screen.desktop ? "PC 导航" : "主导航";
      await expect(page.getByRole("navigation", { name: navigation, exact: true })).toHaveCount(1);
      for (const [role, name] of named[screen.name] ?? []) {
        await expect(page.getByRole(role, { name, exact: true }).first(), `${role} ${String(name)}`).toBeAttached();
      }
    });
  }

  test("the workspace's table has a header for every column", async ({ page }) => {
    const workspace = screens.find((screen) => screen.name === "workspace");
    await workspace?.open(page);
    await expect(page.getByRole("columnheader")).toHaveText(["", "术", "标签", "内容", "日期", "操作"]);
    await expect(page.getByRole("columnheader").first().getByRole("checkbox", { name: "选中本页" })).toBeAttached();
  });

  test("术普 announces the chosen number's sources politely", async ({ page }) => {
    await page.goto("/#/numbers");
    const detail = page.locator(".numbers-detail");
    await expect(detail).toHaveAttribute("aria-live", "polite");
    await page.getByRole("group", { name: "号码列表" }).getByRole("button").nth(4).click();
    await expect(page.getByRole("heading", { level: 2, name: /05$/ })).toBeVisible();
  });
});
