import { describe, expect, test } from "vitest";
import { webShareSheet, type ShareNavigator } from "./webShare";

const file = new File(["{}"], "lanxi-20261206-0905.json", { type: "application/json" });
const share = async (): Promise<void> => undefined;
const rejecting = (error: unknown): ShareNavigator => ({ canShare: () => true, share: () => Promise.reject(error) });

describe("the browser's share sheet", () => {
  test.each([
    ["no Web Share API", {}, true],
    ["share without canShare", { share }, true],
    ["a desktop (fine pointer)", { share, canShare: () => true }, false],
  ])("there is none with %s", (_name, source, touch) => {
    expect(webShareSheet(source, () => touch)).toBeUndefined();
  });

  test("asks canShare with the file itself, and a canShare that throws counts as no", () => {
    const asked: unknown[] = [];
    const sheet = webShareSheet({ share, canShare: (data) => (asked.push(data), false) }, () => true);
    expect(sheet?.canShareFile(file)).toBe(false);
    expect(asked).toEqual([{ files: [file] }]);
    const throwing = webShareSheet(
      {
        share,
        canShare: () => {
          throw new TypeError("bad data");
        },
      },
      () => true,
    );
    expect(throwing?.canShareFile(file)).toBe(false);
  });

  test.each([
    ["a closed sheet answers cancelled", new DOMException("Share canceled", "AbortError"), "cancelled"],
    ["a refusal of the page is raised", new DOMException("Permission denied", "NotAllowedError"), "Permission denied"],
    ["any other failure is raised", new Error("Abort"), "Abort"],
  ])("%s", async (_name, error, outcome) => {
    const answer = webShareSheet(rejecting(error), () => true)?.shareFile(file, { title: "t", text: "x" });
    await expect(answer?.catch((failure: Error) => failure.message)).resolves.toBe(outcome);
  });
});
