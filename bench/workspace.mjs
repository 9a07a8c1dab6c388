// The desktop workspace with 20,000 records: opening it (the hash set to #/pc, up
// to the first table page painted, the reading of the records included), printed
// twice: up to style and layout done, and up to the next painted frame (which
// waits for the display's next frame, up to 16.7 ms). A table page switch and a
// search keystroke are in bench/keystrokes.mjs, the program's start in bench/run.sh.
// In Chromium, on a stand-in desktop bridge that answers store.json at once:
//   LANXI_UI_OUT=build/ui-x npx vite build --logLevel warn && LANXI_UI_OUT=build/ui-x node bench/workspace.mjs
// In the desktop host (the automation build of that interface, under Xvfb):
//   LANXI_HOST_BUILD=build/host-x/host xvfb-run -a -s "-screen 0 1600x1000x24" dbus-run-session -- node bench/workspace.mjs --desktop
import { hostAvailable, hostProbeCall, load, median, newPage, probesFor, storeText, untilSelector, withChromium, withHost } from "./pageBench.mjs";

const runs = Number(process.env.RUNS ?? 15);
const count = 20_000;

/** In the page, over `window.pageProbes`: the probes the bench calls, each answering [ms to layout done, ms to the next painted frame]. */
function installProbe() {
  const { open, leave } = window.pageProbes;
  window.workspaceBench = {
    open: () => open("#/pc", ".pc-records tbody tr"),
    leave: () => leave("#/settings", ".pc-workspace"),
  };
}

/** Runs the probes through `call(name, argument)` and prints the medians. */
async function measure(label, call) {
  const opens = [];
  for (let run = 0; run < runs; run += 1) {
    await call("leave");
    opens.push(await call("open"));
  }
  const figure = (part) => median(opens.map((times) => times[part])).toFixed(1);
  console.log(`${label}, ${count} records: open #/pc to layout ${figure(0)} ms, to painted first table page ${figure(1)} ms (median of ${runs})`);
}

const { notebook } = await load("./notebook.ts");
const store = storeText(notebook(count));

if (process.argv.includes("--desktop")) {
  if (!hostAvailable()) throw new Error("the desktop host needs a display and the automation build LANXI_HOST_BUILD names");
  await withHost({ store, seedFirst: true }, async (host) => {
    await host.run(untilSelector, ".pc-records tbody tr");
    await host.run(probesFor.host(installProbe));
    await measure("desktop host", (name, argument) => host.run(hostProbeCall("workspaceBench", name), argument));
  });
} else {
  await withChromium(async ({ browser, base }) => {
    const page = await newPage(browser, { store });
    await probesFor.chromium(page, installProbe);
    await page.goto(`${base}#/pc`);
    await page.waitForSelector(".pc-records tbody tr");
    await measure("Chromium", (name, argument) => page.evaluate(([name, argument]) => window.workspaceBench[name](argument), [name, argument]));
  });
}
