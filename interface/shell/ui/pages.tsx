import { useEffect, useState } from "preact/hooks";
import { AppInfo } from "../../data/appInfo";
import { hostBridge } from "../../data/hostBridge";
import { countLiveRecords } from "../../data/records";
import { ImportWizard } from "../../exchange/ui/ImportWizard";
import { goBack } from "../navigation";
import type { Route } from "../router";
import { PageHeader } from "./PageHeader";

/** The number of live records, read once on entry (null while reading). */
function useLiveCount(): number | null {
  const [count, setCount] = useState<number | null>(null);
  useEffect(() => {
    let current = true;
    countLiveRecords().then(
      (value) => current && setCount(value),
      () => current && setCount(null),
    );
    return () => {
      current = false;
    };
  }, []);
  return count;
}

function Count({ value }: { value: number | null }) {
  return (
    <>
      {value === null ? "—" : value}
      <small>条</small>
    </>
  );
}

/** A main page whose content comes later: its header, so the tab and route already work. */
function HeaderPage({ title, count }: { title: string; count?: number | null }) {
  return (
    <PageHeader
      kicker={`${AppInfo.name} · ${title}`}
      title={title}
      count={count === undefined ? undefined : <Count value={count} />}
    />
  );
}

function ListPage() {
  return <HeaderPage title="观象" count={useLiveCount()} />;
}

/** A page reached from another one: a top bar with the back button and its title. */
function SubPage({ title, fallback }: { title: string; fallback?: Route }) {
  return (
    <div class="top-bar">
      <button type="button" class="icon-button" aria-label="返回" onClick={() => goBack(fallback)}>
        <svg viewBox="0 0 24 24" fill="none" stroke="currentColor" stroke-width="2" stroke-linecap="round" stroke-linejoin="round" aria-hidden="true">
          <path d="M15 5l-7 7 7 7" />
        </svg>
      </button>
      <h1>{title}</h1>
      <span />
    </div>
  );
}

/** The desktop workspace's frame: its title bar and the record section's header. */
export function WorkspacePage() {
  const desktop = hostBridge() !== undefined;
  const count = useLiveCount();
  return (
    <div class="pc-workspace">
      <div class="pc-title-bar">
        <span>{desktop ? `${AppInfo.name} · 桌面版` : `${AppInfo.name} · PC 预览`}</span>
        <span class="pc-badge">{desktop ? "桌面版" : "Web 预览"}</span>
      </div>
      <div class="pc-main">
        <PageHeader kicker={`${AppInfo.name} · 观象`} title="观象" count={<Count value={count} />} />
      </div>
    </div>
  );
}

/**
 * The page of a route inside the frame's main area (every route but `pc`).
 *
 * @example
 *   <main>{routePage({ name: "numbers" })}</main>
 */
export function routePage(route: Route) {
  switch (route.name) {
    case "detail":
      return <SubPage key={route.id} title="记录" />;
    case "compose":
      return route.id !== undefined ? <SubPage title="编辑" fallback={{ name: "detail", id: route.id }} /> : <SubPage title="记一条" />;
    case "numbers":
      return <HeaderPage title="术普" />;
    case "predictions":
      return <HeaderPage title="推算" />;
    case "docs":
      return <HeaderPage title="经藏" />;
    case "import":
      return <ImportWizard />;
    case "settings":
      return <HeaderPage title="设置" />;
    default:
      return <ListPage />;
  }
}
