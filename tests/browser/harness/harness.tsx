/**
 * A test page that serves the interface's own modules unbundled, so that browser
 * tests can drive them directly: the storage back ends on the real IndexedDB, the
 * dialog service with real keyboard events, and the frame with its router.
 * "?mode=dialog" shows a dialog probe, "?mode=app" starts the interface,
 * "?mode=outside" uses the dialog service without its provider.
 */
import { render } from "preact";
import { useState } from "preact/hooks";
import { migrateLegacyDatabase, openDatabase } from "../../../interface/data/browserDatabase";
import { BrowserDatabaseStore } from "../../../interface/data/browserDatabaseStore";
import { goBack, navigate, setLeaveGuard } from "../../../interface/shell/navigation";
import "../../../interface/shell/theme.css";
import { DialogProvider, useDialog, type DialogService } from "../../../interface/shell/ui/DialogProvider";
import { startInterface } from "../../../interface/shell/ui/startInterface";

const harness = {
  BrowserDatabaseStore,
  openDatabase,
  migrateLegacyDatabase,
  navigate,
  goBack,
  setLeaveGuard,
  dialog: null as DialogService | null,
  answers: [] as unknown[],
};

declare global {
  interface Window {
    harness: typeof harness;
  }
}
window.harness = harness;

function DialogProbe() {
  harness.dialog = useDialog();
  return (
    <main>
      <button type="button" id="open-confirm" onClick={() => void harness.dialog?.confirm("确定吗？").then((answer) => harness.answers.push(answer))}>
        打开确认
      </button>
    </main>
  );
}

function Outside() {
  const [message] = useState(() => {
    try {
      useDialog();
      return "no error";
    } catch (error) {
      return (error as Error).message;
    }
  });
  return <p id="outside-error">{message}</p>;
}

const root = document.getElementById("root") as HTMLElement;
const mode = new URLSearchParams(window.location.search).get("mode");
if (mode === "dialog") {
  render(
    <DialogProvider>
      <DialogProbe />
    </DialogProvider>,
    root,
  );
} else if (mode === "outside") {
  render(<Outside />, root);
} else if (mode === "app") {
  void startInterface();
}
