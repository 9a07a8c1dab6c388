import { pagerText, type TablePage } from "./workspaceTable";
import "./TablePager.css";

/**
 * The pager under the table: "第 {p} / {n} 页" with "上一页" and "下一页".
 *
 * @example
 *   <TablePager page={tablePage(rows, state.page)} onStep={(step) => turn(step)} />
 */
export function TablePager({ page, onStep }: { page: TablePage; onStep: (step: -1 | 1) => void }) {
  return (
    <div class="pc-pager">
      <button type="button" class="button pc-pager-button" disabled={page.index === 0} onClick={() => onStep(-1)}>
        上一页
      </button>
      <span class="pc-pager-text">{pagerText(page)}</span>
      <button type="button" class="button pc-pager-button" disabled={page.index >= page.count - 1} onClick={() => onStep(1)}>
        下一页
      </button>
    </div>
  );
}
