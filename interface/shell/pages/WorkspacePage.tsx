import { AppInfo } from "../../data/appInfo";
import { countLiveRecords } from "../../data/records";
import { hostBridge } from "../../platform/hostBridge";
import { PageHeader } from "../components/PageHeader";
import { RecordCount } from "../components/RecordCount";
import { useRecordsQuery } from "../components/useAsync";
import "./WorkspacePage.css";

/** The desktop workspace's frame: its title bar and the record section's header. */
export function WorkspacePage() {
  const desktop = hostBridge() !== undefined;
  const count = useRecordsQuery(countLiveRecords);
  return (
    <div class="pc-workspace">
      <div class="pc-title-bar">
        <span>{desktop ? `${AppInfo.name} · 桌面版` : `${AppInfo.name} · PC 预览`}</span>
        <span class="pc-badge">{desktop ? "桌面版" : "Web 预览"}</span>
      </div>
      <div class="pc-main">
        <PageHeader kicker={`${AppInfo.name} · 观象`} title="观象" count={<RecordCount value={count.value} />} />
      </div>
    </div>
  );
}
