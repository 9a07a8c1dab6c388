/** The build's backup base URL and token (tools/backupSettings.mjs); empty texts in a build without backup. */
declare const __LANXI_BACKUP__: { baseUrl: string; token: string };
