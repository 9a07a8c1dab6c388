import { afterAll, describe, expect, it } from "vitest";
import { storedRecord } from "../../../../tests/fixtures/records";
import {
  chooseKind,
  chooseRole,
  composeSnapshot,
  descriptionLength,
  editComposeForm,
  hasUnsavedChanges,
  newComposeForm,
  savedComposeForm,
  saveDecision,
  sourceHint,
  type ComposeState,
} from "./composeForm";

const today = "2026-03-05";
const written = (state: ComposeState, description = "两只白鹭鸟"): ComposeState => ({ ...state, description });

function savedInput(state: ComposeState) {
  const decision = saveDecision(state);
  if (!decision.ok) throw new Error(`refused: ${decision.error}`);
  return decision.input;
}

describe("a new record's form", () => {
  it.each([
    [{}, { kind: "aomen", role: "flat", number: "" }],
    [{ type: "hk", role: "special", number: 7 } as const, { kind: "hk", role: "special", number: "7" }],
    [
      { type: "大乐透", number: 0 },
      { kind: "dlt", role: "flat", number: "" },
    ],
    [
      { type: "香", number: 123 },
      { kind: "aomen", role: "flat", number: "12" },
    ],
  ])("starts from the preset %j", (preset, expected) => {
    const form = newComposeForm(preset, today);
    expect(form).toMatchObject({ ...expected, description: "", timeOn: false, date: today, time: "09:00", precision: "day", loaded: true });
    expect(hasUnsavedChanges(form)).toBe(false);
  });

  it("preset 49 as 福术 特码 is shown but refused with 16; 平码 clears it, as 49 exceeds 33", () => {
    const form = written(newComposeForm({ type: "fc", role: "special", number: 49 }, today));
    expect(form.number).toBe("49");
    expect(saveDecision(form)).toEqual({ ok: false, error: "号码范围是 01–16" });
    expect(chooseRole(form, "flat").number).toBe("");
    expect(chooseRole({ ...form, number: "30" }, "flat").number).toBe("30");
    expect(chooseRole({ ...form, number: "30" }, "flat").role).toBe("flat");
  });

  it("choosing a kind clears only a number beyond its maximum for the current role", () => {
    const form = { ...newComposeForm({}, today), number: "34" };
    expect(chooseKind(form, "fc")).toMatchObject({ kind: "fc", number: "" });
    expect(chooseKind({ ...form, number: "33" }, "fc").number).toBe("33");
    expect(chooseKind({ ...form, role: "special", number: "13" }, "dlt").number).toBe("");
    expect(chooseKind({ ...form, number: "" }, "dlt").number).toBe("");
  });

  it.each([
    ["", "号码范围是 01–49"],
    ["0", "号码范围是 01–49"],
    ["00", "号码范围是 01–49"],
    ["50", "号码范围是 01–49"],
  ])("refuses the number %j", (number, error) => {
    expect(saveDecision({ ...written(newComposeForm({}, today)), number })).toEqual({ ok: false, error });
  });

  it("saves a single 7 as 7 with a generated source ending in a space and 07", () => {
    const form = { ...written(newComposeForm({ type: "hk", role: "special" }, today), "  两只鸟  "), number: "7" };
    expect(sourceHint(form)).toBe("来源：香术特码 07");
    expect(savedInput(form)).toEqual({
      content: "两只鸟",
      shu: 7,
      source: "香术特码 07",
      occurred_at: null,
      occurred_precision: "day",
      derivation: null,
      tag_ids: [],
      symbol_ids: [],
      gua_ids: [],
    });
  });

  it("checks the description first, then the number, then the date", () => {
    const form = { ...newComposeForm({}, today), number: "0", timeOn: true, date: "2026-02-30" };
    expect(saveDecision({ ...form, description: " \n " })).toEqual({ ok: false, error: "请先填写描述" });
    expect(saveDecision({ ...form, description: "字".repeat(501) })).toEqual({ ok: false, error: "描述太长（最多 500 字）" });
    expect(saveDecision({ ...form, description: "𠀀".repeat(500) })).toEqual({ ok: false, error: "号码范围是 01–49" });
    expect(saveDecision({ ...form, description: "鸟", number: "8" })).toEqual({ ok: false, error: "日期格式不对，请重新选择" });
    expect(saveDecision({ ...form, description: "鸟", number: "8", precision: "minute", date: "2026-03-05", time: "24:00" })).toEqual({
      ok: false,
      error: "日期格式不对，请重新选择",
    });
    expect(savedInput({ ...form, description: "鸟", number: "8", date: "2026-03-05" })).toMatchObject({
      occurred_at: "2026-03-05T12:00:00.000Z",
      occurred_precision: "day",
    });
    // With the switch off the date is not looked at.
    expect(savedInput({ ...form, description: "鸟", number: "8", timeOn: false, precision: "minute" })).toMatchObject({
      occurred_at: null,
      occurred_precision: "day",
    });
  });

  it("counts the trimmed description in code points and shows — for an empty number", () => {
    expect(descriptionLength("  两只🐦\n")).toBe(3);
    expect(sourceHint({ kind: "dlt", role: "flat", number: "" })).toBe("来源：体术平码 —");
  });
});

describe("editing a record", () => {
  it.each([
    ["a single-number mention", "香港特码 07", 7, { kind: "hk", role: "special" }],
    ["a sequence hit in the back part", "大乐透 03.11.19.25.31.05.09", 5, { kind: "dlt", role: "special" }],
    ["a sequence hit in the front part", "大乐透 03.11.19.25.31.05.09", 11, { kind: "dlt", role: "flat" }],
    ["a sequence that misses", "福彩 3.12.15.20.26.31.16", 40, { kind: "fc", role: "flat" }],
    ["a text without a mention", "窗外两只鸟", 18, { kind: "aomen", role: "flat" }],
    ["no source", null, 18, { kind: "aomen", role: "flat" }],
  ])("reads kind and role from %s", (_, source, shu, expected) => {
    const form = editComposeForm(storedRecord({ source, shu }), today);
    expect(form).toMatchObject({ ...expected, number: String(shu), loaded: true, error: null });
    expect(form.previous).toEqual({ source, shu, ...expected });
  });

  it("a missing record gives empty fields and the message that it is gone", () => {
    expect(editComposeForm(null, today)).toMatchObject({
      description: "",
      number: "",
      kind: "aomen",
      role: "flat",
      previous: null,
      loaded: true,
      error: "这条记录不存在（可能已被删除）",
    });
  });

  it.each([
    ["a dotted draw", "大乐透 03.11.19.25.31.05.09", 5, ["体术特码 09", "香术特码 05", "体术平码 05"]],
    ["an unparsed text", "窗外两只鸟", 18, ["澳术平码 09", "香术平码 18", "澳术特码 18"]],
    ["no source", null, 18, ["澳术平码 09", "香术平码 18", "澳术特码 18"]],
  ])("keeps %s while number, kind and role stay, and replaces it once one changes", (_, source, shu, [newNumber, newKind, newRole]) => {
    const form = editComposeForm(storedRecord({ source, shu, content: "旧描述" }), today);
    expect(savedInput({ ...form, description: "新描述", timeOn: true })).toMatchObject({ content: "新描述", source });
    expect(savedInput({ ...form, number: "9" }).source).toBe(newNumber);
    expect(savedInput(chooseKind(form, "hk")).source).toBe(newKind);
    expect(savedInput(chooseRole(form, form.role === "flat" ? "special" : "flat")).source).toBe(newRole);
    // Changing the number away and back again keeps the source too.
    expect(savedInput({ ...form, number: String(shu).padStart(2, "0") }).source).toBe(source);
  });

  it("opens a number outside the part's range but saves it only once brought into range", () => {
    const form = editComposeForm(storedRecord({ source: "福彩特码 12", shu: 80 }), today);
    expect(form).toMatchObject({ kind: "fc", role: "special", number: "80" });
    expect(saveDecision(form)).toEqual({ ok: false, error: "号码范围是 01–16" });
    expect(savedInput({ ...form, number: "12" })).toMatchObject({ shu: 12, source: "福术特码 12" });
    expect(saveDecision(editComposeForm(storedRecord({ shu: 0 }), today))).toEqual({ ok: false, error: "号码范围是 01–49" });
  });

  it("passes derivation, tags, symbols and gua through, and counts them in the snapshot", () => {
    const record = storedRecord({ shu: 7, derivation: "先天数", tag_ids: ["tag.1"], symbol_ids: ["sym.001"], gua_ids: ["ba.qian"] });
    const form = editComposeForm(record, today);
    expect(savedInput(form)).toMatchObject({ derivation: "先天数", tag_ids: ["tag.1"], symbol_ids: ["sym.001"], gua_ids: ["ba.qian"] });
    expect(hasUnsavedChanges(form)).toBe(false);
    expect(hasUnsavedChanges({ ...form, carried: { ...form.carried, tag_ids: [] } })).toBe(true);
  });

  it("differs from its baseline only while some value differs", () => {
    const form = editComposeForm(storedRecord({ content: "两只鸟", shu: 7 }), today);
    for (const change of [
      { description: "两只鸟。" },
      { number: "8" },
      { kind: "hk" },
      { role: "special" },
      { timeOn: true },
      { date: "2026-03-06" },
      { time: "10:00" },
      { precision: "minute" },
    ] as const) {
      expect(hasUnsavedChanges({ ...form, ...change })).toBe(true);
    }
    expect(hasUnsavedChanges({ ...form, description: "两只鸟。", error: "x", saving: true })).toBe(true);
    expect(hasUnsavedChanges({ ...form, error: "请先填写描述", saving: true })).toBe(false);
    expect(composeSnapshot({ ...form, description: "两只鸟。" })).not.toBe(form.baseline);
    expect(hasUnsavedChanges(savedComposeForm({ ...form, description: "两只鸟。", saving: true }))).toBe(false);
  });
});

// Node re-reads TZ whenever it is assigned, so one run covers zones on both sides of UTC.
const originalZone = process.env.TZ;
afterAll(() => {
  process.env.TZ = originalZone;
});

describe.each([
  { zone: "America/Los_Angeles", minute: { date: "2026-03-04", time: "17:30" } },
  { zone: "Asia/Shanghai", minute: { date: "2026-03-05", time: "09:30" } },
])("dates in $zone", ({ zone, minute }) => {
  it("shows a day-precision record's stored date with 00:00 and saves it back unchanged", () => {
    process.env.TZ = zone;
    const record = storedRecord({ occurred_at: "2026-03-05T12:00:00.000Z", occurred_precision: "day" });
    const form = editComposeForm(record, today);
    expect(form).toMatchObject({ timeOn: true, precision: "day", date: "2026-03-05", time: "00:00" });
    expect(savedInput(form)).toMatchObject({ occurred_at: "2026-03-05T12:00:00.000Z", occurred_precision: "day" });
  });

  it("shows a minute-precision record's local date and time and saves it back unchanged", () => {
    process.env.TZ = zone;
    const record = storedRecord({ occurred_at: "2026-03-05T01:30:00.000Z", occurred_precision: "minute" });
    const form = editComposeForm(record, today);
    expect(form).toMatchObject({ timeOn: true, precision: "minute", ...minute });
    expect(savedInput(form)).toMatchObject({ occurred_at: "2026-03-05T01:30:00.000Z", occurred_precision: "minute" });
  });
});
