/** The five tabs of the tab bar, in their order. */
export type Tab = "list" | "numbers" | "predictions" | "docs" | "settings";

/** What a new-record address may preset on the compose form. */
export interface ComposePreset {
  type?: string;
  role?: "flat" | "special";
  number?: number;
}

/**
 * A page of the interface, as named by the address fragment.
 *
 * @example
 *   const route: Route = { name: "detail", id: "rec.1" };
 */
export type Route =
  | { name: "list" }
  | { name: "detail"; id: string }
  | { name: "compose"; id: string; preset?: undefined }
  | { name: "compose"; preset: ComposePreset; id?: undefined }
  | { name: "numbers" }
  | { name: "predictions" }
  | { name: "docs" }
  | { name: "import" }
  | { name: "settings" }
  | { name: "pc" };

/** The tab bar's entries: tab, caption and the route each opens. */
export const TABS: readonly { tab: Tab; caption: string; route: Route }[] = [
  { tab: "list", caption: "观象", route: { name: "list" } },
  { tab: "numbers", caption: "术普", route: { name: "numbers" } },
  { tab: "predictions", caption: "推算", route: { name: "predictions" } },
  { tab: "docs", caption: "经藏", route: { name: "docs" } },
  { tab: "settings", caption: "设置", route: { name: "settings" } },
];

const PLAIN_ROUTES = ["docs", "predictions", "numbers", "import", "settings", "pc"] as const;

function decodeSegment(segment: string): string {
  try {
    return decodeURIComponent(segment);
  } catch {
    // A malformed escape is kept as written rather than failing the whole address.
    return segment;
  }
}

function readPreset(query: string): ComposePreset {
  const parameters = new URLSearchParams(query);
  const preset: ComposePreset = {};
  const type = parameters.get("type");
  if (type !== null) preset.type = type;
  const role = parameters.get("role");
  if (role === "flat" || role === "special") preset.role = role;
  const number = Number.parseInt(parameters.get("number") ?? "", 10);
  if (!Number.isNaN(number)) preset.number = number;
  return preset;
}

/**
 * The route of an address fragment; unknown addresses give the list. Never fails.
 *
 * @example
 *   parseRoute("#/r/rec.1"); // { name: "detail", id: "rec.1" }
 *   parseRoute("#/new?type=hk&role=special&number=7x"); // { name: "compose", preset: { type: "hk", role: "special", number: 7 } }
 */
export function parseRoute(fragment: string): Route {
  const rest = fragment.startsWith("#") ? fragment.slice(1) : fragment;
  const [path = "", query = ""] = rest.split("?");
  const [first, second] = path.split("/").filter((segment) => segment !== "");
  if (first === "r" && second !== undefined) return { name: "detail", id: decodeSegment(second) };
  if (first === "new") return { name: "compose", preset: readPreset(query) };
  if (first === "edit" && second !== undefined) return { name: "compose", id: decodeSegment(second) };
  const plain = PLAIN_ROUTES.find((name) => name === first);
  return plain ? { name: plain } : { name: "list" };
}

/**
 * The address fragment of a route.
 *
 * @example
 *   routeAddress({ name: "compose", preset: { type: "hk", number: 7 } }); // "#/new?type=hk&number=7"
 *   routeAddress({ name: "detail", id: "rec.一" }); // "#/r/rec.%E4%B8%80"
 */
export function routeAddress(route: Route): string {
  switch (route.name) {
    case "detail":
      return `#/r/${encodeURIComponent(route.id)}`;
    case "compose": {
      if (route.id !== undefined) return `#/edit/${encodeURIComponent(route.id)}`;
      const parameters = new URLSearchParams();
      const { type, role, number } = route.preset;
      if (type) parameters.set("type", type);
      if (role) parameters.set("role", role);
      if (number) parameters.set("number", String(number));
      const query = parameters.toString();
      return query === "" ? "#/new" : `#/new?${query}`;
    }
    case "list":
      return "#/";
    default:
      return `#/${route.name}`;
  }
}

/**
 * The tab a route belongs to.
 *
 * @example
 *   tabOf({ name: "import" }); // "settings"
 *   tabOf({ name: "detail", id: "rec.1" }); // "list"
 */
export function tabOf(route: Route): Tab {
  switch (route.name) {
    case "numbers":
    case "predictions":
    case "docs":
      return route.name;
    case "settings":
    case "import":
      return "settings";
    default:
      return "list";
  }
}

/**
 * Whether a route is a page reached from another one (its tab is remembered).
 *
 * @example
 *   isSubPage({ name: "compose", preset: {} }); // true
 */
export function isSubPage(route: Route): boolean {
  return route.name === "detail" || route.name === "compose";
}

/**
 * Whether two routes name the same page: the same name and the same id (or both none).
 *
 * @example
 *   samePage({ name: "detail", id: "a" }, { name: "detail", id: "a" }); // true
 */
export function samePage(a: Route, b: Route): boolean {
  const idOf = (route: Route) => ("id" in route ? route.id : undefined);
  return a.name === b.name && idOf(a) === idOf(b);
}
