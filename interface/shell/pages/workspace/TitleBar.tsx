import { AppInfo } from "../../../data/appInfo";
import "./TitleBar.css";

/**
 * The workspace's window-like title bar: three dots, the title and its badge,
 * which tell the desktop program from the preview in a browser.
 *
 * @example
 *   <TitleBar desktop={hostBridge() !== undefined} />
 */
export function TitleBar({ desktop }: { desktop: boolean }) {
  return (
    <div class="pc-title-bar">
      <span class="pc-title-dots" aria-hidden="true">
        <span />
        <span />
        <span />
      </span>
      <span class="pc-title">{desktop ? `${AppInfo.name} · 桌面版` : `${AppInfo.name} · PC 预览`}</span>
      <span class="pc-badge">{desktop ? "桌面版" : "Web 预览"}</span>
    </div>
  );
}
