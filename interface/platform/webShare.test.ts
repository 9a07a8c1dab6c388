import { describe, expect, test } from "vitest";
import { webShareSheet, type ShareNavigator } from "./webShare";

const file = new File(["{}"], "lanxi-20261206-0905.json", { type: "application/json" });
const rejecting = (error: unknown): ShareNavigator => ({ canShare: () => true, share: () => Promise.reject(error) });

describe("the browser's share sheet", () => {
  test.each([
    ["no Web Share API", {}, true],
    ["share without canShare", { share: async () => undefined }, true],
    ["a desktop (fine pointer)", { share: async () => undefined, canShare: () => true }, false],
  ])("there is none with %s", (_name, source, touch) => {
    expect(webShareSheet(source, () => touch)).toBeUndefined();
  });

  test("asks canShare with the file itself, and a canShare that throws counts as no", () => {
    const asked: unknown[] = [];
    const sheet = webShareSheet({ share: async () => undefined, canShare: (data) => (asked.push(data), false) }, () => true);
    expect(sheet?.canShareFile(file)).toBe(false);
    expect(asked).toEqual([{ files: [file] }]);
    const throwing = webShareSheet(
      {
        share: async () => undefined,
        canShare: () => {
          throw new TypeError("bad data");
        },
      },
      () => true,
    );
    expect(throwing?.canShareFile(file)).toBe(false);
  });

  test("a closed sheet answers cancelled; every other refusal is raised", async () => {
    expect(await webShareSheet(rejecting(new DOMException("Share canceled", "AbortError")), () => true)?.shareFile(file, { title: "t", text: "x" })).toBe(
      "cancelled",
    );
    await expect(
      webShareSheet(rejecting(new DOMException("Permission denied", "NotAllowedError")), () => true)!.shareFile(file, { title: "t", text: "x" }),
    ).rejects.toThrow("Permission denied");
    await expect(webShareSheet(rejecting(new Error("Abort")), () => true)!.shareFile(file, { title: "t", text: "x" })).rejects.toThrow("Abort");
  });
});
