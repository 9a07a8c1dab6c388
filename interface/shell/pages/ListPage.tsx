import { AppInfo } from "../../data/appInfo";
import { countLiveRecords } from "../../data/records";
import { PageHeader } from "../components/PageHeader";
import { RecordCount } from "../components/RecordCount";
import { useRecordsQuery } from "../components/useAsync";

/** The list page 观象. */
export function ListPage() {
  const count = useRecordsQuery(countLiveRecords);
  return <PageHeader kicker={`${AppInfo.name} · 观象`} title="观象" count={<RecordCount value={count.value} />} />;
}
