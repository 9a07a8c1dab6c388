import { useState } from "preact/hooks";
import { useFormOnScreen } from "../../components/useFormsOnScreen";
import { Sheet } from "../../components/Sheet";
import type { ComposeOverlay as ComposeTarget } from "./workspaceTable";
import { ComposePage, ImportWizard } from "../laterPages";
import "./Overlays.css";

/**
 * The compose overlay "编辑记录" / "新增记录" around the compose page. Every way of
 * closing it (Escape, the backdrop, "关闭") goes through the page's own "取消",
 * so that unsaved changes are asked about with "放弃未保存的修改？".
 *
 * @example
 *   <ComposeOverlay target={{ kind: "new", preset: {} }} onCancelled={close} onSaved={(id) => showDrawer(id)} />
 */
export function ComposeOverlay({
  target,
  onCancelled,
  onSaved,
}: {
  target: Exclude<ComposeTarget, { kind: "none" }>;
  onCancelled: () => void;
  onSaved: (id: string) => void;
}) {
  const [closeRequest, setCloseRequest] = useState(0);
  return (
    <Sheet title={target.kind === "edit" ? "编辑记录" : "新增记录"} onClose={() => setCloseRequest((count) => count + 1)}>
      <div class="pc-overlay pc-compose">
        <ComposePage
          id={target.kind === "edit" ? target.id : undefined}
          preset={target.kind === "new" ? target.preset : undefined}
          cancelled={onCancelled}
          saved={onSaved}
          closeRequest={closeRequest}
        />
      </div>
    </Sheet>
  );
}

/**
 * The import overlay "导入记录" around the import wizard, on a file handed to the
 * program when `openedPath` names one; the back-to-top control stays hidden while it is open.
 *
 * @example
 *   {importOpen && <ImportOverlay onClosed={close} onDone={showData} />}
 */
export function ImportOverlay({ onClosed, onDone, openedPath }: { onClosed: () => void; onDone: () => void; openedPath?: string }) {
  useFormOnScreen();
  return (
    <Sheet title="导入记录" onClose={onClosed}>
      <div class="pc-overlay pc-import">
        <ImportWizard onClosed={onClosed} onDone={onDone} openedPath={openedPath} />
      </div>
    </Sheet>
  );
}
