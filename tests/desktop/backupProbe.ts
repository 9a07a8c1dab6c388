// Bundled into the host's page by backup.test.ts: the page's own backup client and HTTP
// carrier, pointed at the test server.
import { createBackupClient } from "../../interface/exchange/backupClient";
import { backupStateStore } from "../../interface/exchange/backupState";
import { buildExportDocument } from "../../interface/exchange/exportDocument";
import { hostSend } from "../../interface/platform/httpClient";

function host() {
  if (!window.lanxiHost) throw new Error("no host bridge");
  return window.lanxiHost;
}

/** One forced upload through the host's HTTP client. */
export function upload(baseUrl: string, token: string) {
  const client = createBackupClient({
    config: { baseUrl, token, version: "v1.1.0", demo: false },
    send: hostSend(host()),
    state: backupStateStore("probe"),
    platform: () => "pc",
    online: () => true,
    exportDocument: buildExportDocument,
    announce: () => undefined,
    randomBytes: () => crypto.getRandomValues(new Uint8Array(16)),
    wait: (ms) => new Promise((resolve) => setTimeout(resolve, ms)),
    setTimer: (action, ms) => {
      const timer = setTimeout(action, ms);
      return () => clearTimeout(timer);
    },
    now: () => new Date(),
  });
  return client.runBackup({ force: true });
}

/** A GET through the host's HTTP client: its status, or the host's refusal. */
export async function get(url: string): Promise<string> {
  try {
    return String((await hostSend(host())({ method: "GET", url })).status);
  } catch (error) {
    return (error as Error).message;
  }
}
