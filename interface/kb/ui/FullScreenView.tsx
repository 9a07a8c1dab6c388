import type { ComponentChildren } from "preact";
import { Sheet } from "../../shell/components/Sheet";
import "./FullScreenView.css";

/**
 * A full-screen view over a nearly opaque dark backdrop, on the shared sheet's rules (focus
 * moves in and returns, the page behind keeps still, Escape closes), with its close button
 * "关闭" at the top right. The view fills the window, so its stage stands for the backdrop:
 * a press on the stage itself closes, a press on what it shows does not.
 *
 * @example
 *   <FullScreenView title="河图洛书" onClose={close}><HetuLuoshuDrawing class="…" /></FullScreenView>
 */
export function FullScreenView({
  title,
  onClose,
  class: className,
  children,
}: {
  title: string;
  onClose: () => void;
  class: string;
  children: ComponentChildren;
}) {
  return (
    <div class={`full-screen-view ${className}`}>
      <Sheet title={title} onClose={onClose}>
        <div
          class="full-screen-stage"
          onPointerDown={(event) => {
            if (event.target !== event.currentTarget) return;
            event.preventDefault();
            onClose();
          }}
        >
          {children}
        </div>
      </Sheet>
    </div>
  );
}
