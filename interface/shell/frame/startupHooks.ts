/**
 * The start-up steps that belong to other parts of the interface. Each is called
 * in its place by `startInterface`; the owning part fills in its body.
 */
import { seedBuiltinData as seedPresetData } from "../../builtin/seed";
import { pageBackup } from "../../exchange/pageBackup";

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
 * Schedules the automatic backup upload 3 s after start (never in a demonstration build).
 *
 * @example
 *   scheduleBackup();
 */
export function scheduleBackup(): void {
  pageBackup.scheduleBackup();
}
