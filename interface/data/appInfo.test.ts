import { describe, expect, it } from "vitest";
import { deploymentSuffixOf, displayVersion } from "./appInfo";

describe("deploymentSuffixOf", () => {
  it.each([
    ["/lanxiweb/latest/index.html", "--v1.1.0"],
    ["/lanxiweb/latest", "--v1.1.0"],
    ["/lanxiweb/v1.0.3/index.html", "--v1.0.3"],
    ["/lanxiweb/v1.0.3/", "--v1.0.3"],
    ["/lanxiweb/v1.0.3", ""],
    ["/lanxiweb/version/", ""],
    ["/lanxiweb/1.0.3/", ""],
    ["/other/lanxiweb/v1.0.3/", ""],
    ["/index.html", ""],
    ["", ""],
  ])("%s gives %j", (path, suffix) => {
    expect(deploymentSuffixOf(path)).toBe(suffix);
  });

  it("shows a version with a leading v", () => {
    expect(displayVersion("1.1.0")).toBe("v1.1.0");
    expect(displayVersion("v1.1.0")).toBe("v1.1.0");
  });
});
