import { ImportWizard } from "../../exchange/ui/ImportWizard";
import { ReferencePage } from "../../kb/ui/ReferencePage";
import { PredictionsPage } from "../../lottery/ui/PredictionsPage";
import { NumbersPage } from "../../lottery/ui/NumbersPage";
import { ComposePage } from "../pages/compose/ComposePage";
import { ListPage } from "../pages/list/ListPage";
import { RecordPage } from "../pages/record/RecordPage";
import { SettingsPage } from "../pages/settings/SettingsPage";
import { routeAddress, type Route } from "../navigation/routes";

/**
 * The page of a route inside the frame's main area (every route but `pc`).
 *
 * @example
 *   <main>{routePage({ name: "numbers" })}</main>
 */
export function routePage(route: Route) {
  switch (route.name) {
    case "detail":
      return <RecordPage key={route.id} id={route.id} />;
    case "compose":
      return <ComposePage key={routeAddress(route)} id={route.id} preset={route.preset} />;
    case "numbers":
      return <NumbersPage />;
    case "predictions":
      return <PredictionsPage />;
    case "docs":
      return <ReferencePage />;
    case "import":
      return <ImportWizard />;
    case "settings":
      return <SettingsPage />;
    default:
      return <ListPage />;
  }
}
