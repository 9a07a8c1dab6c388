/**
 * The start-up steps that belong to other parts of the interface. Each is called
 * in its place by `startInterface`; the owning part fills in its body.
 */
import { seedBuiltinData as seedPresetData } from "../builtin/seed";

/**
 * Puts the built-in dataset into storage once per dataset version; never fails.
 *
 * @example
 *   await seedBuiltinData();
 */
export async function seedBuiltinData(): Promise<void> {
  await seedPresetData();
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
