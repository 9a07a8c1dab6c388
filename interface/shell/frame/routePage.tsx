import { ImportWizard } from "../../exchange/ui/ImportWizard";
import { PredictionsPage } from "../../lottery/ui/PredictionsPage";
import { NumbersPage } from "../../lottery/ui/NumbersPage";
import { TopBar } from "../components/TopBar";
import { ListPage } from "../pages/ListPage";
import { PendingPage } from "../pages/PendingPage";
import { SettingsPage } from "../pages/SettingsPage";
import type { Route } from "../routes";

/**
 * The page of a route inside the frame's main area (every route but `pc`).
 *
 * @example
 *   <main>{routePage({ name: "numbers" })}</main>
 */
export function routePage(route: Route) {
  switch (route.name) {
    case "detail":
      return <TopBar key={route.id} title="记录" />;
    case "compose":
      return route.id !== undefined ? <TopBar title="编辑" fallback={{ name: "detail", id: route.id }} /> : <TopBar title="记一条" />;
    case "numbers":
      return <NumbersPage />;
    case "predictions":
      return <PredictionsPage />;
    case "docs":
      return <PendingPage title="经藏" />;
    case "import":
      return <ImportWizard />;
    case "settings":
      return <SettingsPage />;
    default:
      return <ListPage />;
  }
}
