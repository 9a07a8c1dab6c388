import "./BatchBar.css";

/**
 * The batch bar: with a selection, its count, "删除" and "取消选择"; and the
 * data section's last status message. Nothing when there is neither.
 *
 * @example
 *   <BatchBar selected={3} busy={false} message="已删除 1 条（墓碑）" onDelete={removeSelected} onClear={clearSelection} />
 */
export function BatchBar(props: { selected: number; busy: boolean; message: string | null; onDelete: () => void; onClear: () => void }) {
  const { selected, busy, message, onDelete, onClear } = props;
  return (
    <div class={selected > 0 ? "pc-batch is-active" : "pc-batch"}>
      {selected > 0 && (
        <div class="pc-batch-actions">
          <span class="pc-batch-count">已选 {selected} 条</span>
          <button type="button" class="button button-danger pc-batch-button" disabled={busy} onClick={onDelete}>
            删除
          </button>
          <button type="button" class="button pc-batch-button" onClick={onClear}>
            取消选择
          </button>
        </div>
      )}
      <p class="pc-batch-message" role="status">
        {message ?? ""}
      </p>
    </div>
  );
}
