import type { OccurredPrecision, Record } from "./record";

/**
 * The current time as an ISO 8601 UTC text with milliseconds; such texts order
 * in time when compared as texts.
 *
 * @example
 *   nowIso(); // "2026-03-05T08:30:00.000Z"
 */
export function nowIso(): string {
  return new Date().toISOString();
}

function two(value: number): string {
  return String(value).padStart(2, "0");
}

function four(value: number): string {
  return String(value).padStart(4, "0");
}

function localDateText(date: Date): string {
  return `${four(date.getFullYear())}-${two(date.getMonth() + 1)}-${two(date.getDate())}`;
}

function localTimeText(date: Date): string {
  return `${two(date.getHours())}:${two(date.getMinutes())}`;
}

function parseInstant(text: string): Date | null {
  const date = new Date(text);
  return Number.isNaN(date.getTime()) ? null : date;
}

const DATE_TEXT = /^(\d{4})-(\d{2})-(\d{2})$/;
const TIME_PART = /^\d{1,2}$/;

/**
 * 12:00:00.000 UTC of a calendar date, the stored form of a day-precision time.
 * Built with setUTCFullYear so that years below 100 are not read as 19xx.
 */
function noonUtc(year: number, month: number, day: number): Date {
  const date = new Date(0);
  date.setUTCFullYear(year, month - 1, day);
  date.setUTCHours(12, 0, 0, 0);
  return date;
}

/** Reads "HH:MM" (missing parts count as 0) into hours and minutes, or null. */
function parseTime(time: string): [number, number] | null {
  const [hourText = "0", minuteText = "0"] = time.split(":");
  const parts = [hourText === "" ? "0" : hourText, minuteText === "" ? "0" : minuteText];
  if (!parts.every((part) => TIME_PART.test(part))) return null;
  const [hour, minute] = parts.map(Number) as [number, number];
  // An hour of 24 or a minute of 60 would silently roll over into another time.
  if (hour > 23 || minute > 59) return null;
  return [hour, minute];
}

/**
 * The stored `occurred_at` of a form's date and optional time, or null when they
 * name no real calendar value. Without a time the day is stored as 12:00 UTC of
 * that date; with a time it is that local date and time.
 *
 * @example
 *   dateTimeToInstant("2024-02-29"); // "2024-02-29T12:00:00.000Z"
 *   dateTimeToInstant("2026-02-29"); // null
 *   dateTimeToInstant("2026-03-05", "09:30"); // local 09:30 of that day, as UTC text
 */
export function dateTimeToInstant(date: string, time?: string | null): string | null {
  const match = DATE_TEXT.exec(date);
  if (!match) return null;
  const [year, month, day] = [Number(match[1]), Number(match[2]), Number(match[3])];
  if (time === undefined || time === null) {
    const noon = noonUtc(year, month, day);
    const same = noon.getUTCFullYear() === year && noon.getUTCMonth() + 1 === month && noon.getUTCDate() === day;
    return same ? noon.toISOString() : null;
  }
  const clock = parseTime(time);
  if (!clock) return null;
  const local = new Date(2000, 0, 1, 0, 0, 0, 0);
  local.setFullYear(year, month - 1, day);
  local.setHours(clock[0], clock[1], 0, 0);
  if (Number.isNaN(local.getTime())) return null;
  const same = local.getFullYear() === year && local.getMonth() + 1 === month && local.getDate() === day;
  return same ? local.toISOString() : null;
}

/**
 * The form inputs for a stored time: the date and, for minute precision, the
 * local time; a day-precision time gives "00:00". An unreadable instant gives
 * empty texts.
 *
 * @example
 *   instantToInputs("2026-03-05T12:00:00.000Z", "day"); // { date: "2026-03-05", time: "00:00" }
 */
export function instantToInputs(text: string, precision: OccurredPrecision): { date: string; time: string } {
  if (precision === "day") return { date: text.slice(0, 10), time: "00:00" };
  const instant = parseInstant(text);
  if (!instant) return { date: "", time: "" };
  return { date: localDateText(instant), time: localTimeText(instant) };
}

/**
 * The long display text of a record's time.
 *
 * @example
 *   formatWhen({ ...record, occurred_at: null }); // "未记录时间"
 *   formatWhen({ ...record, occurred_at: "2026-03-05T12:00:00.000Z", occurred_precision: "day" }); // "2026-03-05 · 记到日"
 */
export function formatWhen(record: Pick<Record, "occurred_at" | "occurred_precision">): string {
  const text = record.occurred_at;
  if (text === null) return "未记录时间";
  if (record.occurred_precision === "day") return `${text.slice(0, 10)} · 记到日`;
  const instant = parseInstant(text);
  return instant ? `${localDateText(instant)} ${localTimeText(instant)}` : text;
}

/**
 * The short display text of a record's time: empty without a time.
 *
 * @example
 *   formatWhenShort({ ...record, occurred_at: "2026-03-05T12:00:00.000Z", occurred_precision: "day" }); // "3月5日"
 */
export function formatWhenShort(record: Pick<Record, "occurred_at" | "occurred_precision">): string {
  const text = record.occurred_at;
  if (text === null) return "";
  if (record.occurred_precision === "day") {
    return `${Number(text.slice(5, 7))}月${Number(text.slice(8, 10))}日`;
  }
  const instant = parseInstant(text);
  return instant ? `${formatMonthDay(text)} ${localTimeText(instant)}` : text;
}

/**
 * "{month}月{day}日" of a timestamp in local time, without leading zeros.
 *
 * @example
 *   formatMonthDay("2026-03-05T12:00:00.000Z"); // "3月5日" (in most time zones)
 */
export function formatMonthDay(iso: string): string {
  const instant = parseInstant(iso);
  if (!instant) return "";
  return `${instant.getMonth() + 1}月${instant.getDate()}日`;
}

/**
 * The creation stamp of the record page, in local time.
 *
 * @example
 *   formatEnteredAt("2026-03-05T01:02:00.000Z"); // "录入于 2026-03-05 09:02" at UTC+8
 */
export function formatEnteredAt(iso: string): string {
  const instant = parseInstant(iso);
  if (!instant) return "";
  return `录入于 ${localDateText(instant)} ${localTimeText(instant)}`;
}

/**
 * Today's local date as YYYY-MM-DD.
 *
 * @example
 *   todayText(); // "2026-03-05"
 */
export function todayText(): string {
  return localDateText(new Date());
}

/** A day-precision time as the program stores it: almost every one that start-up checks. */
const STORED_NOON = /^\d{4}-\d{2}-\d{2}T12:00:00\.000Z$/;

/**
 * The corrected stored form of a day-precision time: 12:00 UTC of the local
 * calendar date of the instant; null when the text is not a timestamp or already
 * sits at 12:00:00 UTC (milliseconds are not compared).
 *
 * @example
 *   dayPrecisionNoon("2026-03-05T00:00:00.000Z"); // "2026-03-04T12:00:00.000Z" west of UTC
 */
export function dayPrecisionNoon(text: string): string | null {
  // The stored form itself is at 12:00:00 UTC, or no date at all: either way nothing to correct, and no date to read.
  if (STORED_NOON.test(text)) return null;
  const instant = parseInstant(text);
  if (!instant) return null;
  if (instant.getUTCHours() === 12 && instant.getUTCMinutes() === 0 && instant.getUTCSeconds() === 0) return null;
  const corrected = noonUtc(instant.getFullYear(), instant.getMonth() + 1, instant.getDate()).toISOString();
  return corrected === text ? null : corrected;
}
