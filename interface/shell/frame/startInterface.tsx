import { render } from "preact";
import { AppInfo } from "../../data/appInfo";
import { normalizeDayPrecision } from "../../data/records";
import { registerBackButton } from "../navigation/backButton";
import { pageRouter } from "../navigation/navigator";
import { askBeforeWindowCloses } from "../navigation/windowClosing";
import { loadLaterPages } from "../pages/laterPages";
import { prepareWorkspace } from "../pages/workspace/WorkspacePage";
import { probeStorage } from "./probeStorage";
import { applyStartupAppearance } from "../appearance/settings";
import { runDemoAddressTrigger } from "../../builtin/ui/demoBanner";
import { scheduleBackup, seedBuiltinData } from "./startupHooks";
import { DialogProvider } from "../components/DialogProvider";
import { Frame } from "./Frame";
import { StorageErrorScreen } from "./StorageErrorScreen";

/**
 * The application root: the dialog service around the frame.
 *
 * @example
 *   render(<App />, root);
 */
export function App() {
  return (
    <DialogProvider>
      <Frame />
    </DialogProvider>
  );
}

/**
 * Starts the interface: appearance, title, storage probe, then either the storage
 * error screen or the application, with the start-up data steps and the reading of
 * the workspace's first table page before it and the back button, the close button's leave question, the backup and the pages
 * the first frame does not show after it.
 *
 * @example
 *   void startInterface();
 */
export async function startInterface(): Promise<void> {
  applyStartupAppearance();
  document.title = AppInfo.name;
  const root = document.getElementById("root");
  if (!root) throw new Error("找不到 #root");

  const probe = await probeStorage();
  if (!probe.ok) {
    render(<StorageErrorScreen detail={probe.detail} />, root);
    return;
  }
  await normalizeDayPrecision().catch(() => undefined);
  await seedBuiltinData();
  if (AppInfo.demo) await runDemoAddressTrigger();
  // The desktop opens on its workspace: its table comes with the first frame. A failed read shows in the page, which reads again.
  if (pageRouter().currentRoute().name === "pc") await prepareWorkspace().catch(() => undefined);
  render(<App />, root);
  registerBackButton();
  askBeforeWindowCloses();
  scheduleBackup();
  // The pages the first frame does not show load once it is up: a timer queued from an animation frame runs after that frame.
  requestAnimationFrame(() => setTimeout(() => void loadLaterPages()));
}
