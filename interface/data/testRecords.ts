import type { Record } from "./record";

/**
 * A stored record for tests, with every member filled and `overrides` on top.
 *
 * @example
 *   storedRecord({ id: "rec.a", shu: 7 });
 */
export function storedRecord(overrides: Partial<Record> = {}): Record {
  return {
    id: "rec.test",
    content: "两只鸟",
    source: null,
    shu: 18,
    occurred_at: null,
    occurred_precision: "day",
    derivation: null,
    tag_ids: [],
    symbol_ids: [],
    gua_ids: [],
    created_at: "2026-01-01T00:00:00.000Z",
    updated_at: "2026-01-01T00:00:00.000Z",
    deleted_at: null,
    ...overrides,
  };
}
