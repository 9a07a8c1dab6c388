import { Sheet } from "../../components/Sheet";
import type { DrawerView } from "./workspaceTable";
import { FullDrawTags } from "./DrawTags";
import "./RecordDrawer.css";

/**
 * The drawer "记录详情" at the window's right edge: the number and its time, the
 * draw with its number links, the content and chips, the folded derivation, the
 * stamp, and "编辑" / "删除".
 *
 * @example
 *   {view && <RecordDrawer view={view} fold={fold} busy={busy} onFold={toggle} onNumber={open} onEdit={edit} onDelete={remove} onClose={close} />}
 */
export function RecordDrawer(props: {
  view: DrawerView;
  fold: boolean;
  busy: boolean;
  onFold: () => void;
  onNumber: (linkId: string | null) => void;
  onEdit: () => void;
  onDelete: () => void;
  onClose: () => void;
}) {
  const { view, fold, busy, onFold, onNumber, onEdit, onDelete, onClose } = props;
  return (
    <Sheet
      title="记录详情"
      variant="drawer"
      onClose={onClose}
      footer={
        <div class="pc-drawer-actions">
          <button type="button" class="button" onClick={onEdit}>
            编辑
          </button>
          <button type="button" class="button button-danger" disabled={busy} onClick={onDelete}>
            删除
          </button>
        </div>
      }
    >
      <div class="pc-drawer">
        <div class="pc-drawer-identity">
          <span class="pc-drawer-number">{view.number}</span>
          <span class="pc-drawer-time">{view.timeLine}</span>
        </div>
        <div class="pc-drawer-block">
          <p class="pc-drawer-label">中奖号码</p>
          {view.draw ? <FullDrawTags draw={view.draw} onNumber={onNumber} /> : <span class="pc-muted">—</span>}
        </div>
        <p class="pc-drawer-content">{view.content}</p>
        {view.chips.length > 0 && (
          <ul class="pc-drawer-chips">
            {view.chips.map((chip, index) => (
              <li key={index} class={`pc-drawer-chip is-${chip.kind}`} title={chip.text}>
                {chip.text}
              </li>
            ))}
          </ul>
        )}
        {view.derivation !== null && (
          <div class="pc-drawer-fold">
            <button type="button" class="pc-drawer-fold-button" aria-expanded={fold} onClick={onFold}>
              <svg class="pc-drawer-chevron" viewBox="0 0 24 24" fill="none" stroke="currentColor" stroke-width="2" stroke-linecap="round" aria-hidden="true">
                <path d="M9 5l7 7-7 7" />
              </svg>
              推算过程
            </button>
            {fold && <p class="pc-drawer-derivation">{view.derivation}</p>}
          </div>
        )}
        <p class="pc-drawer-stamp">{view.stamp}</p>
      </div>
    </Sheet>
  );
}
