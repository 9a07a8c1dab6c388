import { AppInfo } from "../../data/appInfo";
import { PageHeader } from "../components/PageHeader";

/** A main page whose content comes later: its header, so the tab and route already work. */
export function PendingPage({ title }: { title: string }) {
  return <PageHeader kicker={`${AppInfo.name} · ${title}`} title={title} />;
}
