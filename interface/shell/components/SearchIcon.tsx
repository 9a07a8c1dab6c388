/**
 * The magnifier of the search bar and the search field.
 *
 * @example
 *   <SearchIcon />
 */
export function SearchIcon() {
  return (
    <svg class="search-icon" viewBox="0 0 24 24" fill="none" stroke="currentColor" stroke-width="2" stroke-linecap="round" aria-hidden="true" focusable="false">
      <circle cx="11" cy="11" r="6.5" />
      <path d="M16 16l4.5 4.5" />
    </svg>
  );
}
