import { readStoredText, writeStoredText, type StorageSource, pageStorage } from "../platform/webStorage";

/**
 * What the backup remembers between starts, per application version.
 *
 * @example
 *   const state: BackupState = { lastSuccessAt: "2026-12-01T10:00:00.000Z", lastAttemptAt: null, lastError: null, lastName: "a.json", successCount: 1 };
 */
export interface BackupState {
  lastSuccessAt: string | null;
  lastAttemptAt: string | null;
  lastError: string | null;
  lastName: string | null;
  successCount: number;
}

export const INITIAL_BACKUP_STATE: BackupState = { lastSuccessAt: null, lastAttemptAt: null, lastError: null, lastName: null, successCount: 0 };

/**
 * The storage key of one version's state.
 *
 * @example
 *   backupStateKey("v1.1.0"); // "lanxi.backup.state.v1.1.0"
 */
export function backupStateKey(version: string): string {
  return `lanxi.backup.state.${version}`;
}

const textOrNull = (value: unknown) => (typeof value === "string" ? value : null);

/**
 * The stored fields laid over the start values; missing or unreadable text gives the
 * start values, and a field of the wrong type keeps its start value.
 *
 * @example
 *   parseBackupState('{"successCount":3}').successCount; // 3
 *   parseBackupState("{broken").successCount; // 0
 */
export function parseBackupState(text: string | null): BackupState {
  let value: unknown;
  try {
    value = text === null ? null : JSON.parse(text);
  } catch {
    value = null;
  }
  if (typeof value !== "object" || value === null || Array.isArray(value)) return { ...INITIAL_BACKUP_STATE };
  const stored = value as { [field: string]: unknown };
  return {
    lastSuccessAt: textOrNull(stored.lastSuccessAt),
    lastAttemptAt: textOrNull(stored.lastAttemptAt),
    lastError: textOrNull(stored.lastError),
    lastName: textOrNull(stored.lastName),
    successCount: Number.isInteger(stored.successCount) ? (stored.successCount as number) : 0,
  };
}

/** Where one version's state is kept; a failing storage reads as nothing stored and drops writes. */
export interface BackupStateStore {
  read(): BackupState;
  /** Reads the current state, lays the change over it and stores the whole. */
  update(change: Partial<BackupState>): BackupState;
}

/**
 * The state store of a version over Web Storage.
 *
 * @example
 *   backupStateStore("v1.1.0").update({ lastAttemptAt: new Date().toISOString() });
 */
export function backupStateStore(version: string, storage: StorageSource = pageStorage): BackupStateStore {
  const key = backupStateKey(version);
  const read = () => parseBackupState(readStoredText(key, storage));
  return {
    read,
    update(change) {
      const next = { ...read(), ...change };
      writeStoredText(key, JSON.stringify(next), storage);
      return next;
    },
  };
}
