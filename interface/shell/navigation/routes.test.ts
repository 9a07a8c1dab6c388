import { describe, expect, it } from "vitest";
import { parseRoute, routeAddress, tabOf, type Route } from "./routes";

describe("parseRoute", () => {
  it.each<[string, Route]>([
    ["", { name: "list" }],
    ["#", { name: "list" }],
    ["#/", { name: "list" }],
    ["#/unknown/page", { name: "list" }],
    ["#/r/rec.1", { name: "detail", id: "rec.1" }],
    ["#/r/rec.%E4%B8%80", { name: "detail", id: "rec.一" }],
    ["#/r/rec.%E4", { name: "detail", id: "rec.%E4" }],
    ["#/r", { name: "list" }],
    ["#//r//rec.1//more", { name: "detail", id: "rec.1" }],
    ["#/new", { name: "compose", preset: {} }],
    ["#/new?type=hk&role=special&number=7", { name: "compose", preset: { type: "hk", role: "special", number: 7 } }],
    ["#/new?role=both&number=x12", { name: "compose", preset: {} }],
    ["#/new?number=12x", { name: "compose", preset: { number: 12 } }],
    ["#/new?type=&role=flat", { name: "compose", preset: { type: "", role: "flat" } }],
    ["#/new?type=hk?number=3", { name: "compose", preset: { type: "hk" } }],
    ["#/edit/rec.2", { name: "compose", id: "rec.2" }],
    ["#/edit", { name: "list" }],
    ["#/numbers", { name: "numbers" }],
    ["#/predictions", { name: "predictions" }],
    ["#/docs", { name: "docs" }],
    ["#/import", { name: "import" }],
    ["#/settings?tab=1", { name: "settings" }],
    ["#/pc", { name: "pc" }],
    ["/pc", { name: "pc" }],
  ])("%j", (fragment, route) => {
    expect(parseRoute(fragment)).toEqual(route);
  });
});

describe("routeAddress", () => {
  it.each<[Route, string]>([
    [{ name: "list" }, "#/"],
    [{ name: "detail", id: "rec.a/b" }, "#/r/rec.a%2Fb"],
    [{ name: "compose", id: "rec.2" }, "#/edit/rec.2"],
    [{ name: "compose", preset: {} }, "#/new"],
    [{ name: "compose", preset: { number: 0 } }, "#/new"],
    [{ name: "compose", preset: { number: 7, role: "special", type: "hk" } }, "#/new?type=hk&role=special&number=7"],
    [{ name: "compose", preset: { type: "香 术" } }, "#/new?type=%E9%A6%99+%E6%9C%AF"],
    [{ name: "numbers" }, "#/numbers"],
    [{ name: "pc" }, "#/pc"],
  ])("%j gives %s", (route, address) => {
    expect(routeAddress(route)).toBe(address);
  });

  it.each<Route>([
    { name: "list" },
    { name: "detail", id: "rec.%/?#一" },
    { name: "compose", id: "rec.2" },
    { name: "compose", preset: { type: "hk&x=1", role: "flat", number: 49 } },
    { name: "compose", preset: { role: "special" } },
    { name: "numbers" },
    { name: "predictions" },
    { name: "docs" },
    { name: "import" },
    { name: "settings" },
    { name: "pc" },
  ])("round trip %j", (route) => {
    expect(parseRoute(routeAddress(route))).toEqual(route);
  });
});

describe("tabOf", () => {
  it.each<[Route, string]>([
    [{ name: "list" }, "list"],
    [{ name: "detail", id: "a" }, "list"],
    [{ name: "compose", preset: {} }, "list"],
    [{ name: "pc" }, "list"],
    [{ name: "numbers" }, "numbers"],
    [{ name: "predictions" }, "predictions"],
    [{ name: "docs" }, "docs"],
    [{ name: "settings" }, "settings"],
    [{ name: "import" }, "settings"],
  ])("%j belongs to %s", (route, tab) => {
    expect(tabOf(route)).toBe(tab);
  });
});
