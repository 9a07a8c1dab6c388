export function backupSettingsPath(): string;
export function readBackupSettings(): { baseUrl: string; token: string };
