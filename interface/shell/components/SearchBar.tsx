import type { SearchKindFilter, SearchRoleFilter } from "../../kb/searchFilters";
import { isQueryActive, searchScopeLabel } from "../pages/list/recordList";
import { SearchIcon } from "./SearchIcon";
import "./SearchBar.css";

/**
 * The bar that opens the search sheet: the query or its placeholder, the scope
 * while a query is set, and beside it the clear button. The list page's bar is
 * the taller one; both end in a chevron.
 *
 * @example
 *   <SearchBar query={query} kind={kind} role={role} open={open} onOpen={() => setOpen(true)} onClear={() => change({ query: "" })} />
 */
export function SearchBar(props: {
  query: string;
  kind: SearchKindFilter;
  role: SearchRoleFilter;
  open: boolean;
  onOpen: () => void;
  onClear: () => void;
  tall?: boolean;
  /** The bar's tooltip, such as its keyboard shortcut. */
  hint?: string;
}) {
  const { query, kind, role, open, onOpen, onClear, tall = false, hint } = props;
  const active = isQueryActive(query);
  return (
    <div class={tall ? "search-bar-row is-tall" : "search-bar-row"}>
      <button type="button" class="search-bar" aria-haspopup="dialog" aria-expanded={open} title={hint} onClick={onOpen}>
        {/* Named by a text of its own first, so that the name holds the query shown as well. */}
        <span class="visually-hidden">打开号码搜索</span>
        <SearchIcon />
        {active ? <span class="search-bar-query">{query}</span> : <span class="search-bar-placeholder">点此按号码类型、平特搜索</span>}
        {active && <span class="search-bar-scope">{searchScopeLabel(kind, role)}</span>}
        <svg
          class="search-bar-chevron"
          viewBox="0 0 24 24"
          fill="none"
          stroke="currentColor"
          stroke-width="2"
          stroke-linecap="round"
          aria-hidden="true"
          focusable="false"
        >
          <path d="M9 5l7 7-7 7" />
        </svg>
      </button>
      {query !== "" && (
        <button type="button" class="button search-bar-clear" onClick={onClear}>
          清空
        </button>
      )}
    </div>
  );
}
