import { deploymentSuffix } from "../../data/appInfo";
import { hostBridge } from "../../platform/hostBridge";
import { offlineWorkerAddress } from "./offlineRegistration";

/**
 * Registers the offline worker of the browser build once the page has loaded, where
 * one may run. A refusal only means no offline use, so it is not shown.
 *
 * @example
 *   registerOfflineWorker();
 */
export function registerOfflineWorker(): void {
  if (!import.meta.env.PROD || hostBridge() || !("serviceWorker" in navigator)) return;
  const address = offlineWorkerAddress(location, deploymentSuffix());
  if (!address) return;
  const register = () => void navigator.serviceWorker.register(address).catch(() => undefined);
  if (document.readyState === "complete") register();
  else window.addEventListener("load", register, { once: true });
}
