import type { Record } from "../../interface/data/record";

// Functions that run inside the interface's page (hand them to `page.evaluate`):
// they reach its browser database "lanxi" directly, as the interface left it.

/**
 * Puts records into the page's database; the interface must have opened it once.
 *
 * @example
 *   await page.evaluate(putRecordsInPage, [storedRecord({ id: "rec.a" })]);
 */
export function putRecordsInPage(records: readonly Record[]): Promise<void> {
  return new Promise((resolve, reject) => {
    const request = indexedDB.open("lanxi");
    request.onerror = () => reject(request.error);
    request.onsuccess = () => {
      const transaction = request.result.transaction("records", "readwrite");
      for (const record of records) transaction.objectStore("records").put(record);
      transaction.oncomplete = () => {
        request.result.close();
        resolve();
      };
      transaction.onerror = () => reject(transaction.error);
    };
  });
}

/**
 * Every record in the page's database, tombstones included, in id order.
 *
 * @example
 *   const [saved] = await page.evaluate(readRecordsInPage);
 */
export function readRecordsInPage(): Promise<Record[]> {
  return new Promise((resolve, reject) => {
    const request = indexedDB.open("lanxi");
    request.onerror = () => reject(request.error);
    request.onsuccess = () => {
      const all = request.result.transaction("records", "readonly").objectStore("records").getAll();
      all.onsuccess = () => {
        request.result.close();
        resolve(all.result as Record[]);
      };
      all.onerror = () => reject(all.error);
    };
  });
}
