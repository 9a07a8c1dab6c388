import { SearchIcon } from "../../../kb/ui/SearchIcon";
import type { SearchKindFilter, SearchRoleFilter } from "../../../kb/searchFilters";
import { isQueryActive, searchScopeLabel } from "../../recordList";
import "./SearchBar.css";

/**
 * The bar that opens the search sheet: the query or its placeholder, the scope
 * while a query is set, and beside it the clear button.
 *
 * @example
 *   <SearchBar query={query} kind={kind} role={role} open={open} onOpen={() => setOpen(true)} onClear={() => change({ query: "" })} />
 */
export function SearchBar(props: { query: string; kind: SearchKindFilter; role: SearchRoleFilter; open: boolean; onOpen: () => void; onClear: () => void }) {
  const { query, kind, role, open, onOpen, onClear } = props;
  const active = isQueryActive(query);
  return (
    <div class="pc-search">
      <button type="button" class="pc-search-bar" aria-haspopup="dialog" aria-expanded={open} onClick={onOpen}>
        {/* Named by a text of its own first, so that the name holds the query shown as well. */}
        <span class="visually-hidden">打开号码搜索</span>
        <SearchIcon />
        {active ? <span class="pc-search-query">{query}</span> : <span class="pc-search-placeholder">点此按号码类型、平特搜索</span>}
        {active && <span class="pc-search-scope">{searchScopeLabel(kind, role)}</span>}
      </button>
      {query !== "" && (
        <button type="button" class="button pc-search-clear" onClick={onClear}>
          清空
        </button>
      )}
    </div>
  );
}
