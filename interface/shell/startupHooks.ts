/**
 * The start-up steps that belong to other parts of the interface. Each is called
 * in its place by `startInterface`; the owning part fills in its body.
 */

/**
 * Puts the built-in dataset into storage once per dataset version; never fails.
 *
 * @example
 *   await seedBuiltinData();
 */
export async function seedBuiltinData(): Promise<void> {
  // Does nothing until the built-in dataset exists.
}

/**
 * In a demonstration build, runs the demo generator when the address asks for it.
 *
 * @example
 *   await runDemoAddressTrigger();
 */
export async function runDemoAddressTrigger(): Promise<void> {
  // Does nothing until the demo generator exists.
}

/**
 * Schedules the automatic backup upload a few seconds after start.
 *
 * @example
 *   scheduleBackup();
 */
export function scheduleBackup(): void {
  // Does nothing until the backup client exists.
}
