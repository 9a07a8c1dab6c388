import type { Record } from "../data/record";

/**
 * A live record for tests, with every field filled in and any of them overridden.
 *
 * @example
 *   testRecord({ shu: 7, source: "香港特码 07" }).occurred_precision; // "day"
 */
export function testRecord(fields: Partial<Record> = {}): Record {
  return {
    id: "rec.test",
    content: "飞来一只鸟",
    source: null,
    shu: 0,
    occurred_at: null,
    occurred_precision: "day",
    derivation: null,
    tag_ids: [],
    symbol_ids: [],
    gua_ids: [],
    created_at: "2026-01-01T00:00:00.000Z",
    updated_at: "2026-01-01T00:00:00.000Z",
    deleted_at: null,
    ...fields,
  };
}
