import { AppInfo } from "../../../data/appInfo";
import { PalaceMark } from "../../components/PalaceMark";
import { workspaceSections, type WorkspaceSection } from "./workspaceTable";
import "./SideColumn.css";

/**
 * The side column: the app's name, the navigation "PC 导航" with the current
 * section marked, and the note on where the data lives.
 *
 * @example
 *   <SideColumn section="data" onChoose={(section) => void choose(section)} />
 */
export function SideColumn({ section, onChoose }: { section: WorkspaceSection; onChoose: (section: WorkspaceSection) => void }) {
  return (
    <aside class="pc-side">
      <div class="pc-side-brand">
        <PalaceMark class="pc-side-mark" size={36} />
        <div>
          <p class="pc-side-name">{AppInfo.name}</p>
          <p class="pc-side-subtitle">以术（数）为索引</p>
        </div>
      </div>
      <nav class="pc-nav" aria-label="PC 导航">
        {workspaceSections.map((entry) => (
          <button
            key={entry.key}
            type="button"
            class="pc-nav-entry"
            aria-current={entry.key === section ? "page" : undefined}
            onClick={() => onChoose(entry.key)}
          >
            {entry.label}
          </button>
        ))}
      </nav>
      <p class="pc-side-note">
        桌面版与手机版各自独立。
        <br />
        数据只保存在当前设备。
      </p>
    </aside>
  );
}
