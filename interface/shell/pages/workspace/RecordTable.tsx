import { memo } from "preact/compat";
import { formatWhenShort } from "../../../data/time";
import { numberKeywordsIn } from "../../../kb/highlight";
import { twoDigits } from "../../../lottery/twoDigits";
import { HighlightedText } from "../../components/HighlightedText";
import type { ListEntry } from "../list/recordList";
import { compactDrawTag, rowCheckboxLabel } from "./workspaceTable";
import { CompactDrawTags } from "./DrawTags";
import "./RecordTable.css";

/** What a row does; the same functions for every row, so unchanged rows skip their render. */
export interface RowActions {
  onToggle: (id: string) => void;
  onOpen: (id: string) => void;
  onEdit: (id: string) => void;
  onDelete: (id: string) => void;
}

const TableRow = memo(function TableRow(props: { entry: ListEntry; query: string; selected: boolean; busy: boolean } & RowActions) {
  const { entry, query, selected, busy, onToggle, onOpen, onEdit, onDelete } = props;
  const { record } = entry;
  const number = twoDigits(record.shu);
  const when = formatWhenShort(record);
  return (
    <tr class={selected ? "is-selected" : undefined}>
      <td class="pc-cell-check">
        <input type="checkbox" aria-label={rowCheckboxLabel(record)} checked={selected} onChange={() => onToggle(record.id)} />
      </td>
      <td class="pc-cell-number">
        <HighlightedText text={number} query={numberKeywordsIn(number, query).join(" ")} />
      </td>
      <td class="pc-cell-tags">
        <CompactDrawTags tag={compactDrawTag(entry)} />
      </td>
      <td class="pc-cell-content">
        <button type="button" class="pc-content-button" title={record.content} onClick={() => onOpen(record.id)}>
          <HighlightedText text={record.content} query={query} />
        </button>
      </td>
      <td class="pc-cell-date">{when || "—"}</td>
      <td class="pc-cell-actions">
        <button type="button" class="pc-row-action" onClick={() => onEdit(record.id)}>
          编辑
        </button>
        <button type="button" class="pc-row-action is-danger" disabled={busy} onClick={() => onDelete(record.id)}>
          删除
        </button>
      </td>
    </tr>
  );
});

/**
 * The record table: "载入中…", "没有记录", or the page's rows under the header
 * with its checkbox "选中本页". It scrolls by itself (the back-to-top control
 * knows it as `.pc-table`). It renders again only when its own inputs change, not
 * on a keystroke in the search sheet above it.
 *
 * @example
 *   <RecordTable rows={page.rows} loading={false} query="" selection={selection} busy={false}
 *     allChecked={false} onToggleAll={toggleAll} {...actions} />
 */
export const RecordTable = memo(function RecordTable(
  props: {
    rows: readonly ListEntry[];
    loading: boolean;
    query: string;
    selection: ReadonlySet<string>;
    busy: boolean;
    allChecked: boolean;
    onToggleAll: () => void;
  } & RowActions,
) {
  const { rows, loading, query, selection, busy, allChecked, onToggleAll, ...actions } = props;
  return (
    <div class="pc-table" aria-busy={loading ? "true" : undefined}>
      {loading || rows.length === 0 ? (
        <p class="pc-table-note">{loading ? "载入中…" : "没有记录"}</p>
      ) : (
        <table class="pc-records">
          <thead>
            <tr>
              <th class="pc-cell-check">
                <input type="checkbox" aria-label="选中本页" checked={allChecked} onChange={onToggleAll} />
              </th>
              <th class="pc-cell-number">术</th>
              <th class="pc-cell-tags">标签</th>
              <th class="pc-cell-content">内容</th>
              <th class="pc-cell-date">日期</th>
              <th class="pc-cell-actions">操作</th>
            </tr>
          </thead>
          <tbody>
            {rows.map((entry, index) => (
              // Keyed by place: a page turn refills the rows on screen instead of building new ones.
              <TableRow key={index} entry={entry} query={query} selected={selection.has(entry.record.id)} busy={busy} {...actions} />
            ))}
          </tbody>
        </table>
      )}
    </div>
  );
});
