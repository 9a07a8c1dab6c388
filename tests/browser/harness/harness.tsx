/**
 * A test page that serves the interface's own modules unbundled, so that browser
 * tests can drive them directly: the storage back ends on the real IndexedDB, the
 * dialog service with real keyboard events, and the frame with its router.
 * "?mode=dialog" shows a dialog probe, "?mode=app" starts the interface,
 * "?mode=outside" uses the dialog service without its provider, "?mode=drawings"
 * shows the page header and the shared drawings, "?mode=components" the shared
 * page parts (components.tsx).
 */
import { render } from "preact";
import { useState } from "preact/hooks";
import { migrateLegacyDatabase, openDatabase } from "../../../interface/data/browserDatabase";
import { BrowserDatabaseStore } from "../../../interface/data/browserDatabaseStore";
import { storageBackendContract } from "../../contract/storageBackend";
import { goBack, navigate, setLeaveGuard } from "../../../interface/shell/navigation/navigator";
import { applyStartupAppearance, chooseSetting } from "../../../interface/shell/appearance/settings";
import "../../../interface/shell/appearance/theme.css";
import "../../../interface/shell/frame/base.css";
import { DialogProvider, useDialog, type DialogService } from "../../../interface/shell/components/DialogProvider";
import { Doodle } from "../../../interface/shell/components/Doodle";
import { PageHeader } from "../../../interface/shell/components/PageHeader";
import { startInterface } from "../../../interface/shell/frame/startInterface";
import { componentChanges, ComponentsPage } from "./components";

/** Runs every case of the storage contract on a fresh database of its own; answers the failures. */
async function runStorageContract(): Promise<string[]> {
  const failures: string[] = [];
  for (const [index, entry] of storageBackendContract.entries()) {
    const store = new BrowserDatabaseStore(() => openDatabase(`lanxi-contract-${index}`));
    await entry.run(store).catch((error: Error) => failures.push(`${entry.name}: ${error.message}`));
  }
  return failures;
}

const harness = {
  BrowserDatabaseStore,
  runStorageContract,
  openDatabase,
  migrateLegacyDatabase,
  navigate,
  goBack,
  setLeaveGuard,
  applyStartupAppearance,
  chooseSetting,
  dialog: null as DialogService | null,
  answers: [] as unknown[],
  componentChanges,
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

function Drawings() {
  return (
    <main>
      <div id="bare">
        <PageHeader kicker="澄川札记 · 术普" title="术普" />
      </div>
      <div id="full">
        <PageHeader kicker="澄川札记 · 观象" title="观象" count={3} description="覆盖 3 个数" action={<button type="button">新增记录</button>} />
      </div>
      <Doodle />
    </main>
  );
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
} else if (mode === "drawings") {
  render(<Drawings />, root);
} else if (mode === "components") {
  render(<ComponentsPage />, root);
} else if (mode === "app") {
  void startInterface();
}
