import { useEffect, useState } from "preact/hooks";
import { pageRouter } from "../navigation/navigator";
import type { Route } from "../navigation/routes";

/**
 * The route of the current address, following every change of the fragment
 * (the browser's own back and forward included).
 *
 * @example
 *   const route = useRoute();
 */
export function useRoute(): Route {
  const router = pageRouter();
  const [route, setRoute] = useState<Route>(router.currentRoute);
  useEffect(() => {
    // The address may have changed between the first render and this subscription.
    setRoute(router.currentRoute());
    return router.subscribe(setRoute);
  }, [router]);
  return route;
}
