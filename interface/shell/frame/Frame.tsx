import { BackToTop } from "./BackToTop";
import { WorkspacePage } from "../pages/workspace/WorkspacePage";
import { routePage } from "./routePage";
import { TabBar } from "./TabBar";
import { useRoute } from "./useRoute";
import "./Frame.css";

/**
 * The application frame: the desktop workspace alone on `pc`; otherwise the
 * route's page, the back-to-top control and the tab bar.
 *
 * @example
 *   <DialogProvider><Frame /></DialogProvider>
 */
export function Frame() {
  const route = useRoute();
  if (route.name === "pc") {
    return (
      <>
        <WorkspacePage />
        <BackToTop workspace />
      </>
    );
  }
  return (
    <>
      <main class="page-main">{routePage(route)}</main>
      <BackToTop />
      <TabBar route={route} />
    </>
  );
}
