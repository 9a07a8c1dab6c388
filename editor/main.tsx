import "./viewer.css";
import { render } from "preact";
import { EditorApi } from "./api";
import { localEditorStore } from "./browser/localEditorStore";
import { ViewerPage } from "./ui/ViewerPage";

/** Tests may shorten the heartbeat before the page loads; the shipped page never sets this. */
declare global {
  interface Window {
    pingluTest?: { heartbeatMs?: number };
  }
}

const root = document.getElementById("root");
if (root) {
  render(<ViewerPage api={new EditorApi()} store={localEditorStore} heartbeatMs={window.pingluTest?.heartbeatMs} />, root);
}
