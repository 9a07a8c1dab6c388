import { mobileShell, type MobileShell } from "../../platform/mobileShell";
import { pageLayers, type HistoryLayers } from "./historyLayers";
import { pageRouter, type Navigator } from "./navigator";

/**
 * Wires the Android back button inside the mobile shell: an open sheet, viewer or
 * dialog closes first; then on the list it ends the application, elsewhere it goes
 * back. It does not consult the leave guard.
 *
 * @example
 *   registerBackButton(); // does nothing in a browser or on iOS
 */
export function registerBackButton(
  shell: MobileShell = mobileShell(),
  router: Navigator = pageRouter(),
  layers: Pick<HistoryLayers, "back"> = pageLayers(),
): void {
  if (!shell.isNative() || shell.platform() !== "android") return;
  shell.onBackButton(() => {
    if (layers.back()) return;
    if (router.currentRoute().name === "list") shell.exitApp();
    else router.goBack();
  });
}
