import { ComposePage, ImportWizard, NumbersPage, PredictionsPage, RecordPage, ReferencePage, SettingsPage } from "../pages/laterPages";
import { ListPage } from "../pages/list/ListPage";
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
