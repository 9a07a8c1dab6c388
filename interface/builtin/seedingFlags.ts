/** The build switches that seeding obeys (those of `AppInfo`). */
export interface SeedingBuild {
  demo: boolean;
  seedDemoData: boolean;
}

/**
 * The key of the flag set after the records step, before the deployment suffix:
 * with built-in records "lanxi.builtin.{formal|demo}.{records stamp}", without
 * them "lanxi.formal3000Seeded" or "lanxi.demo3000Seeded".
 *
 * @example
 *   recordsFlagName({ demo: false, seedDemoData: true }, { recordsStamp: "1189-2026-12-06T100000000Z" });
 *   // "lanxi.builtin.formal.1189-2026-12-06T100000000Z"
 *   recordsFlagName({ demo: true, seedDemoData: true }, null); // "lanxi.demo3000Seeded"
 */
export function recordsFlagName(build: SeedingBuild, builtin: { recordsStamp: string } | null): string {
  const kind = build.demo ? "demo" : "formal";
  return builtin ? `lanxi.builtin.${kind}.${builtin.recordsStamp}` : `lanxi.${kind}3000Seeded`;
}

/**
 * The key of the flag set once the built-in predictions were imported, before the deployment suffix.
 *
 * @example
 *   predictionsFlagName({ predictionsStamp: "4-fc99a068" }); // "lanxi.builtin.predictions.4-fc99a068"
 */
export function predictionsFlagName(builtin: { predictionsStamp: string }): string {
  return `lanxi.builtin.predictions.${builtin.predictionsStamp}`;
}
