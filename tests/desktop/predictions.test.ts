import { afterEach, expect, test } from "vitest";
import { type HostSession, startHost } from "./webdriver";

let host: HostSession | undefined;
afterEach(async () => {
  await host?.close();
  host = undefined;
});

/**
 * In the host's web view: opens 推算, the built-in 体术 prediction and its 特码 11,
 * then takes the back action and answers what each step showed.
 */
const walkThroughLevels = `const done = arguments[0];
  const wait = (check) => new Promise((resolve, reject) => {
    const started = Date.now();
    const poll = () => {
      const found = check();
      if (found) resolve(found);
      else if (Date.now() - started > 20000) reject(new Error("timed out waiting for " + String(check)));
      else setTimeout(poll, 50);
    };
    poll();
  });
  const rows = () => [...document.querySelectorAll(".prediction-row")];
  (async () => {
    await wait(() => document.querySelector(".pc-workspace"));
    window.location.hash = "#/predictions";
    await wait(() => rows().length === 4);
    const length = history.length;
    rows().find((row) => row.textContent.includes("体术")).click();
    const summary = await wait(() => document.querySelector(".prediction-detail-summary"));
    const head = [...document.querySelectorAll(".prediction-section-head")].find((button) => button.textContent.includes("特码") && button.textContent.includes("11"));
    head.click();
    const chosen = await wait(() => document.querySelector(".prediction-chosen-bar"));
    const detail = { summary: summary.textContent, chosen: chosen.textContent, source: document.querySelector(".prediction-source-content").textContent, added: history.length - length };
    history.back();
    await wait(() => rows().length === 4);
    // Past the router's wait for a stuck step the page is still 推算.
    await new Promise((resolve) => setTimeout(resolve, 500));
    done({ ...detail, hash: window.location.hash, rows: rows().length });
  })().catch((error) => done({ error: String(error) }));`;

test("the 推算 page in the host: a level is one history entry, the back action closes it", async () => {
  host = await startHost();
  expect(await host.run(walkThroughLevels)).toEqual({
    summary: "09 10 12 14 18 --- 11 12",
    chosen: "已选这条描述重新选择",
    source: "第一次看到，6只燕子在路灯第2位来回走动，其中1只飞向第9位。2×6-1=11号特码。",
    added: 1,
    hash: "#/predictions",
    rows: 4,
  });
});
