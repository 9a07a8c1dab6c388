import type { OccurredPrecision, Record, RecordInput } from "../../../data/record";
import { dateTimeToInstant, instantToInputs } from "../../../data/time";
import { codePointLength, MAX_CONTENT_LENGTH } from "../../../data/validation";
import { mentionRole, parseDrawMention, singleDrawText } from "../../../lottery/drawMention";
import { kindKeyFor, lotteryKind, numberRange, type DrawRole, type LotteryKindKey } from "../../../lottery/kinds";
import { twoDigits } from "../../../lottery/twoDigits";
import { numberBoxText } from "../../components/numberBoxText";
import type { ComposePreset } from "../../navigation/routes";

// The compose page's state and every decision it makes, apart from the page.

/** What an edited record had, to keep its source when number, kind and role stay. */
export interface PreviousSource {
  source: string | null;
  shu: number;
  kind: LotteryKindKey;
  role: DrawRole;
}

/** The fields the form does not edit but hands back on save. */
export interface CarriedFields {
  derivation: string | null;
  tag_ids: string[];
  symbol_ids: string[];
  gua_ids: string[];
}

/** The compose form: what the user typed and chose, and where the form stands. */
export interface ComposeState {
  description: string;
  /** At most two ASCII digits. */
  number: string;
  kind: LotteryKindKey;
  role: DrawRole;
  timeOn: boolean;
  /** YYYY-MM-DD */
  date: string;
  /** HH:mm, used only with minute precision. */
  time: string;
  precision: OccurredPrecision;
  error: string | null;
  saving: boolean;
  /** The form is shown only once loaded. */
  loaded: boolean;
  previous: PreviousSource | null;
  carried: CarriedFields;
  /** The snapshot right after loading, for change detection. */
  baseline: string | null;
}

export const RECORD_GONE = "这条记录不存在（可能已被删除）";
const DESCRIPTION_EMPTY = "请先填写描述";
const DESCRIPTION_TOO_LONG = "描述太长（最多 500 字）";
const DATE_INVALID = "日期格式不对，请重新选择";
const DEFAULT_TIME = "09:00";

const nothingCarried: CarriedFields = { derivation: null, tag_ids: [], symbol_ids: [], gua_ids: [] };

/**
 * The largest number of a kind's part; numbers start at 1.
 *
 * @example
 *   numberMax("fc", "special"); // 16
 */
export function numberMax(kind: LotteryKindKey, role: DrawRole): number {
  return numberRange(kind, role).length;
}

/**
 * The canonical text of the form's values that change detection compares.
 *
 * @example
 *   composeSnapshot(a) === composeSnapshot(b); // the two forms hold the same values
 */
export function composeSnapshot(state: ComposeState): string {
  const { description, number, kind, role, timeOn, date, time, precision, carried } = state;
  const { derivation, tag_ids, symbol_ids, gua_ids } = carried;
  return JSON.stringify([description, number, kind, role, timeOn, date, time, precision, [derivation, tag_ids, symbol_ids, gua_ids]]);
}

function withBaseline(state: ComposeState): ComposeState {
  return { ...state, baseline: composeSnapshot(state) };
}

/**
 * A form for a new record, from the address's preset.
 *
 * @example
 *   newComposeForm({ type: "香港", role: "special", number: 7 }, "2026-03-05"); // 香术 特码, number "7"
 */
export function newComposeForm(preset: ComposePreset, today: string): ComposeState {
  return withBaseline({
    description: "",
    number: preset.number ? numberBoxText(String(preset.number)) : "",
    kind: (preset.type !== undefined ? kindKeyFor(preset.type) : undefined) ?? "aomen",
    role: preset.role ?? "flat",
    timeOn: false,
    date: today,
    time: DEFAULT_TIME,
    precision: "day",
    error: null,
    saving: false,
    loaded: true,
    previous: null,
    carried: nothingCarried,
    baseline: null,
  });
}

/**
 * A form waiting for the record it edits: nothing is shown yet.
 *
 * @example
 *   loadingComposeForm("2026-03-05").loaded; // false
 */
export function loadingComposeForm(today: string): ComposeState {
  return { ...newComposeForm({}, today), loaded: false, baseline: null };
}

/**
 * The form filled from the record it edits; a missing record gives empty fields
 * and the message that it is gone.
 *
 * @example
 *   editComposeForm(null, "2026-03-05").error; // "这条记录不存在（可能已被删除）"
 *   editComposeForm(recordWithSource("大乐透 03.11.19.25.31.05.09", 5), today); // kind "dlt", role "special"
 */
export function editComposeForm(record: Record | null, today: string): ComposeState {
  const empty = newComposeForm({}, today);
  if (!record) return { ...empty, error: RECORD_GONE };
  const mention = parseDrawMention(record.source, record.shu);
  const kind = (mention ? kindKeyFor(mention.type) : undefined) ?? "aomen";
  const role = mention ? (mentionRole(mention) ?? "flat") : "flat";
  const timed = record.occurred_at !== null ? instantToInputs(record.occurred_at, record.occurred_precision) : null;
  return withBaseline({
    ...empty,
    description: record.content,
    number: String(record.shu),
    kind,
    role,
    timeOn: timed !== null,
    date: timed?.date ?? empty.date,
    time: timed?.time ?? empty.time,
    precision: timed ? record.occurred_precision : "day",
    previous: { source: record.source ?? null, shu: record.shu, kind, role },
    carried: {
      derivation: record.derivation ?? null,
      tag_ids: [...record.tag_ids],
      symbol_ids: [...record.symbol_ids],
      gua_ids: [...record.gua_ids],
    },
  });
}

/**
 * The form after a successful save: its values are the new baseline, so no leave
 * guard holds the user while the page goes.
 *
 * @example
 *   hasUnsavedChanges(savedComposeForm(form)); // false
 */
export function savedComposeForm(state: ComposeState): ComposeState {
  return withBaseline({ ...state, saving: false, error: null });
}

/**
 * Whether the form holds values other than right after loading.
 *
 * @example
 *   hasUnsavedChanges({ ...form, description: form.description + "。" }); // true
 */
export function hasUnsavedChanges(state: ComposeState): boolean {
  return state.loaded && state.baseline !== null && composeSnapshot(state) !== state.baseline;
}

/** The number stays only while it fits the part of the new kind and role. */
function keepNumberWithin(state: ComposeState, kind: LotteryKindKey, role: DrawRole): ComposeState {
  const value = Number.parseInt(state.number, 10);
  const number = value > numberMax(kind, role) ? "" : state.number;
  return { ...state, kind, role, number };
}

/**
 * Chooses a kind; a number beyond the new maximum is cleared.
 *
 * @example
 *   chooseKind({ ...form, number: "40", role: "flat" }, "fc").number; // "" (福术平码 ends at 33)
 */
export function chooseKind(state: ComposeState, kind: LotteryKindKey): ComposeState {
  return keepNumberWithin(state, kind, state.role);
}

/**
 * Chooses a role; a number beyond the new maximum is cleared.
 *
 * @example
 *   chooseRole({ ...form, kind: "fc", number: "20" }, "special").number; // ""
 */
export function chooseRole(state: ComposeState, role: DrawRole): ComposeState {
  return keepNumberWithin(state, state.kind, role);
}

/**
 * The description counter's n: code points of the trimmed text.
 *
 * @example
 *   descriptionLength(" 两只🐦 "); // 3
 */
export function descriptionLength(description: string): number {
  return codePointLength(description.trim());
}

/**
 * The source a newly generated mention would have, as the hint under the number box.
 *
 * @example
 *   sourceHint({ ...form, kind: "hk", role: "special", number: "7" }); // "来源：香术特码 07"
 *   sourceHint({ ...form, number: "" }); // "来源：澳术平码 —"
 */
export function sourceHint(state: Pick<ComposeState, "kind" | "role" | "number">): string {
  const digits = state.number === "" ? "—" : twoDigits(Number(state.number));
  return `来源：${lotteryKind(state.kind).label}${state.role === "flat" ? "平码" : "特码"} ${digits}`;
}

/**
 * The range message of the current kind and role.
 *
 * @example
 *   numberRangeMessage("fc", "special"); // "号码范围是 01–16"
 */
export function numberRangeMessage(kind: LotteryKindKey, role: DrawRole): string {
  return `号码范围是 01–${twoDigits(numberMax(kind, role))}`;
}

/** The number's value when it is one or more ASCII digits within 1 and the part's maximum. */
function numberInRange(state: ComposeState): number | null {
  const text = state.number.trim();
  if (!/^[0-9]+$/.test(text)) return null;
  const value = Number(text);
  return value >= 1 && value <= numberMax(state.kind, state.role) ? value : null;
}

/**
 * The source to save: a generated single-number mention, or the edited record's
 * own source untouched while its number, kind and role stay as they were (so a
 * dotted draw, an unparsed text or no source survives such an edit).
 *
 * @example
 *   savedSource({ ...form, kind: "hk", role: "special", previous: null }, 7); // "香术特码 07"
 */
export function savedSource(state: Pick<ComposeState, "kind" | "role" | "previous">, value: number): string | null {
  const { previous, kind, role } = state;
  if (previous && previous.shu === value && previous.kind === kind && previous.role === role) return previous.source;
  return singleDrawText(lotteryKind(kind).label, role, value);
}

/** What a press of "保存" leads to: the record input, or the message that stops it. */
export type SaveDecision = { ok: true; input: RecordInput } | { ok: false; error: string };

/**
 * Checks the form in the order description, number, date and builds the record input.
 *
 * @example
 *   saveDecision({ ...form, description: "两只鸟", number: "0" }); // { ok: false, error: "号码范围是 01–49" }
 */
export function saveDecision(state: ComposeState): SaveDecision {
  const description = state.description.trim();
  if (description === "") return { ok: false, error: DESCRIPTION_EMPTY };
  if (codePointLength(description) > MAX_CONTENT_LENGTH) return { ok: false, error: DESCRIPTION_TOO_LONG };
  const value = numberInRange(state);
  if (value === null) return { ok: false, error: numberRangeMessage(state.kind, state.role) };
  let occurredAt: string | null = null;
  if (state.timeOn) {
    occurredAt = dateTimeToInstant(state.date, state.precision === "minute" ? state.time : undefined);
    if (occurredAt === null) return { ok: false, error: DATE_INVALID };
  }
  return {
    ok: true,
    input: {
      content: description,
      shu: value,
      source: savedSource(state, value),
      occurred_at: occurredAt,
      occurred_precision: state.timeOn ? state.precision : "day",
      derivation: state.carried.derivation,
      tag_ids: [...state.carried.tag_ids],
      symbol_ids: [...state.carried.symbol_ids],
      gua_ids: [...state.carried.gua_ids],
    },
  };
}
