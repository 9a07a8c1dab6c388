import { confirmLeave, navigate, pageRouter } from "../navigation/navigator";
import { TABS, routeAddress, type Route } from "../navigation/routes";
import "./TabBar.css";

/**
 * The bottom tab bar "主导航". A tab runs the leave guard before it navigates;
 * the current tab on its own route does nothing.
 *
 * @example
 *   <TabBar route={route} />
 */
export function TabBar({ route }: { route: Route }) {
  const marked = pageRouter().markedTab(route);
  const press = async (target: Route) => {
    if (routeAddress(target) === routeAddress(route)) return;
    if (await confirmLeave()) navigate(target);
  };
  return (
    <nav class="tab-bar" aria-label="主导航">
      <ul class="tab-bar-list">
        {TABS.map((entry) => (
          <li key={entry.tab}>
            <button type="button" class="tab-bar-tab" aria-current={entry.tab === marked ? "page" : undefined} onClick={() => void press(entry.route)}>
              {entry.caption}
            </button>
          </li>
        ))}
      </ul>
    </nav>
  );
}
