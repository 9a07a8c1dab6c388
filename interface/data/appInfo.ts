// package.json's "version" is the application's one version (CMake reads it too); the
// bundler keeps only this field of the file.
import { version as packageVersion } from "../../package.json";

/**
 * The application's name, version and build switches, compiled into the interface.
 *
 * @example
 *   document.title = AppInfo.name; // "澄川札记"
 */
export const AppInfo = {
  name: "澄川札记",
  version: `v${packageVersion}`,
  /** Demonstration build (`vite build --mode demo`): forces the first-start theme, skips the backup upload, offers the sample data. */
  demo: import.meta.env.MODE === "demo",
  /** Whether start-up seeds the built-in data. */
  seedDemoData: true,
} as const;

/** The fixed prefix of the database name and of every storage key. */
export const STORAGE_PREFIX = "lanxi";

/**
 * The version as shown: with a leading "v" when it has none.
 *
 * @example
 *   displayVersion("1.1.0"); // "v1.1.0"
 */
export function displayVersion(version: string = AppInfo.version): string {
  return version.startsWith("v") ? version : `v${version}`;
}

const VERSIONED_PATH = /^\/lanxiweb\/(v\d[^/]*)\//;

/**
 * The suffix that keeps side-by-side web deployments apart, from the page's path:
 * "/lanxiweb/latest…" gives "--" and the displayed version, "/lanxiweb/v1.0.3/…"
 * gives "--v1.0.3", any other path the empty text.
 *
 * @example
 *   deploymentSuffixOf("/lanxiweb/v1.0.3/index.html"); // "--v1.0.3"
 *   deploymentSuffixOf("/index.html"); // ""
 */
export function deploymentSuffixOf(path: string): string {
  if (path.startsWith("/lanxiweb/latest")) return `--${displayVersion()}`;
  const match = VERSIONED_PATH.exec(path);
  return match ? `--${match[1]}` : "";
}

/**
 * The deployment suffix of this page (empty outside a browser).
 *
 * @example
 *   deploymentSuffix(); // "" on the desktop
 */
export function deploymentSuffix(): string {
  return deploymentSuffixOf(globalThis.location?.pathname ?? "");
}

/**
 * A storage key of this deployment.
 *
 * @example
 *   withDeploymentSuffix("lanxi.predictions.v1"); // "lanxi.predictions.v1--v1.0.3" under /lanxiweb/v1.0.3/
 */
export function withDeploymentSuffix(key: string): string {
  return key + deploymentSuffix();
}
