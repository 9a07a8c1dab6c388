import { useId, useRef } from "preact/hooks";
import { KindChips } from "../../shell/components/KindChips";
import { SegmentedControl } from "../../shell/components/SegmentedControl";
import { Sheet } from "../../shell/components/Sheet";
import { searchRoleFilters, type SearchKindFilter, type SearchRoleFilter } from "../searchFilters";
import { SearchIcon } from "../../shell/components/SearchIcon";
import "./SearchPanel.css";

const roleOptions = searchRoleFilters.map((option) => ({ value: option.key, label: option.label, hint: option.hint }));

/** What the search panel edits and shows; the page owns the values. */
export interface SearchPanelProps {
  open: boolean;
  kind: SearchKindFilter;
  role: SearchRoleFilter;
  query: string;
  onKindChange: (kind: SearchKindFilter) => void;
  onRoleChange: (role: SearchRoleFilter) => void;
  onQueryChange: (query: string) => void;
  onClose: () => void;
  /** The number of search hits of the current filters and query. */
  hitCount: number;
  /** Whether the trimmed query is not empty. */
  queryActive: boolean;
}

/**
 * The number search sheet "按号码查找": the kind, the role and the query, each
 * applied at once as it changes; the footer counts the hits and closes.
 *
 * @example
 *   <SearchPanel open={open} kind={kind} role={role} query={query} onKindChange={setKind} onRoleChange={setRole}
 *     onQueryChange={setQuery} onClose={() => setOpen(false)} hitCount={hits.length} queryActive={active} />
 */
export function SearchPanel(props: SearchPanelProps) {
  const { open, kind, role, query, onKindChange, onRoleChange, onQueryChange, onClose, hitCount, queryActive } = props;
  const id = useId();
  const field = useRef<HTMLInputElement>(null);
  if (!open) return null;
  return (
    <Sheet
      title="按号码查找"
      hint="先选类型，再选平/特，最后输入描述或数字；空格分隔多个关键字可叠加筛选"
      onClose={onClose}
      footer={
        <>
          <span class="search-panel-found" role="status">
            {queryActive ? `找到 ${hitCount} 条` : "输入后立即筛选"}
          </span>
          <button type="button" class="button button-primary" onClick={onClose}>
            {queryActive ? "查看结果" : "完成"}
          </button>
        </>
      }
    >
      <div class="search-panel">
        <section class="search-step" aria-labelledby={`${id}-kind`}>
          <h3 class="search-step-title" id={`${id}-kind`}>
            <span class="search-step-number">1</span> 号码类型
          </h3>
          <KindChips label="号码类型" allLabel="全部" value={kind} onChange={onKindChange} />
        </section>
        <section class="search-step" aria-labelledby={`${id}-role`}>
          <h3 class="search-step-title" id={`${id}-role`}>
            <span class="search-step-number">2</span> 平码 / 特码
          </h3>
          <SegmentedControl label="平码 / 特码" options={roleOptions} value={role} onChange={onRoleChange} />
        </section>
        <section class="search-step" aria-labelledby={`${id}-query`}>
          <h3 class="search-step-title" id={`${id}-query`}>
            <span class="search-step-number">3</span> 搜索描述或数字
          </h3>
          <div class="search-field">
            <SearchIcon />
            <input
              ref={field}
              type="search"
              enterKeyHint="search"
              autoComplete="off"
              data-autofocus
              aria-labelledby={`${id}-query`}
              placeholder="如 05、飞走、05 鸟（空格叠加）"
              value={query}
              onInput={(event) => onQueryChange(event.currentTarget.value)}
              onKeyDown={(event) => {
                // The search key of a touch keyboard shows the results, as "查看结果" does.
                if (event.key === "Enter" && !event.isComposing) onClose();
              }}
            />
            {query !== "" && (
              <button
                type="button"
                class="search-field-clear"
                onClick={() => {
                  onQueryChange("");
                  field.current?.focus();
                }}
              >
                清空
              </button>
            )}
          </div>
        </section>
      </div>
    </Sheet>
  );
}
