import type { Page } from "@playwright/test";
import type { Record } from "../../interface/data/record";
import { skipBuiltinSeeding } from "./builtinSeeding";

/**
 * Starts the page's origin on a blank page with its browser database "lanxi"
 * holding exactly these records (no built-in data is seeded), so that the next
 * `page.goto` opens the interface on them.
 *
 * @example
 *   await startWithRecords(page, [storedRecord({ id: "rec.a", shu: 5 })]);
 *   await page.goto("/#/");
 */
export async function startWithRecords(page: Page, records: readonly Record[]): Promise<void> {
  await skipBuiltinSeeding(page);
  await page.route("**/blank", (route) => route.fulfill({ contentType: "text/html", body: "<!doctype html><title>blank</title>" }));
  await page.goto("/blank");
  await page.evaluate(
    (entries) =>
      new Promise<void>((resolve, reject) => {
        const opening = indexedDB.open("lanxi", 2);
        opening.onupgradeneeded = () => {
          for (const store of ["records", "tags"]) opening.result.createObjectStore(store, { keyPath: "id" });
        };
        opening.onerror = () => reject(opening.error);
        opening.onsuccess = () => {
          const writing = opening.result.transaction("records", "readwrite");
          const store = writing.objectStore("records");
          entries.forEach((entry) => store.put(entry));
          writing.onerror = () => reject(writing.error);
          writing.oncomplete = () => {
            opening.result.close();
            resolve();
          };
        };
      }),
    records,
  );
}
