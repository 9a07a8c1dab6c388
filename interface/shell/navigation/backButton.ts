import { mobileShell, type MobileShell } from "../../platform/mobileShell";
import { pageRouter, type Navigator } from "./navigator";

/**
 * Wires the Android back button inside the mobile shell: on the list it ends the
 * application, elsewhere it goes back. It does not consult the leave guard.
 *
 * @example
 *   registerBackButton(); // does nothing in a browser or on iOS
 */
export function registerBackButton(shell: MobileShell = mobileShell(), router: Navigator = pageRouter()): void {
  if (!shell.isNative() || shell.platform() !== "android") return;
  shell.onBackButton(() => {
    if (router.currentRoute().name === "list") shell.exitApp();
    else router.goBack();
  });
}
