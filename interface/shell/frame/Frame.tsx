import { useLayoutEffect } from "preact/hooks";
import { routeAddress } from "../navigation/routes";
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
  // A page entered anew starts at its top; the list brings its remembered view back itself, after this.
  const address = routeAddress(route);
  useLayoutEffect(() => window.scrollTo(0, 0), [address]);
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
