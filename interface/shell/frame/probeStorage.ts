import { getRepository, hasIndexedDatabase } from "../../data/getRepository";
import type { RecordRepository } from "../../data/repository";

/** How long start-up waits for storage to open. */
export const STORAGE_TIMEOUT_MS = 5000;

export type ProbeResult = { ok: true } | { ok: false; detail: string };

/** What the probe looks at; start-up passes the page's own, tests their stand-ins. */
export interface ProbeTarget {
  hasIndexedDatabase: () => boolean;
  repository: () => RecordRepository;
  timeoutMs: number;
}

const pageTarget: ProbeTarget = { hasIndexedDatabase, repository: getRepository, timeoutMs: STORAGE_TIMEOUT_MS };

/**
 * Opens storage by reading every record (without copying them), against a timer: not ok without an
 * indexed database at all (on the desktop too), on a failure or when the timer
 * ends first. The timer is not cancelled; when storage answers first it ends unobserved.
 *
 * @example
 *   const probe = await probeStorage();
 *   if (!probe.ok) showStorageError(probe.detail);
 */
export async function probeStorage(target: ProbeTarget = pageTarget): Promise<ProbeResult> {
  if (!target.hasIndexedDatabase()) return { ok: false, detail: "浏览器没有 IndexedDB" };
  const timeout = new Promise<never>((_resolve, reject) => {
    setTimeout(() => reject(new Error("打开本地存储超时")), target.timeoutMs);
  });
  try {
    await Promise.race([Promise.resolve().then(() => target.repository().readAll()), timeout]);
    return { ok: true };
  } catch (error) {
    return { ok: false, detail: error instanceof Error ? error.message : String(error) };
  } finally {
    // The losing side's rejection is expected and must not surface as unhandled.
    timeout.catch(() => undefined);
  }
}
