import type { OccurredPrecision } from "../data/record";
import { dateTimeToInstant } from "../data/time";

/** A record time read from an exchange file: the stored instant and its precision. */
export interface ImportDate {
  at: string;
  precision: OccurredPrecision;
}

const DAY_FORM = /^\d{4}-\d{2}-\d{2}$/;
const MINUTE_FORM = /^(\d{4})-(\d{2})-(\d{2})[ T](\d{2}):(\d{2})$/;

/**
 * A local wall-clock time as an instant, or null unless every part comes back
 * unchanged: so month 13, 30 February, hour 24, minute 60 and a local time that a
 * daylight-saving change skips are all refused.
 */
function localMinute(year: number, month: number, day: number, hour: number, minute: number): Date | null {
  const local = new Date(2000, 0, 1, 0, 0, 0, 0);
  // setFullYear keeps years below 100 from being read as 19xx.
  local.setFullYear(year, month - 1, day);
  local.setHours(hour, minute, 0, 0);
  const same =
    local.getFullYear() === year && local.getMonth() + 1 === month && local.getDate() === day && local.getHours() === hour && local.getMinutes() === minute;
  return same ? local : null;
}

/**
 * Reads the date of a record entry: "YYYY-MM-DD" (day precision, stored at 12:00
 * UTC of that date) or "YYYY-MM-DD HH:MM" / "YYYY-MM-DDTHH:MM" (minute precision,
 * a wall-clock time in the device's time zone). Anything else gives nothing.
 *
 * @example
 *   parseImportDate("2026-10-24"); // { at: "2026-10-24T12:00:00.000Z", precision: "day" }
 *   parseImportDate("2026-10-24T08:30"); // { at: "2026-10-24T00:30:00.000Z", precision: "minute" } at UTC+8
 *   parseImportDate("2026-10-24 08:30:00"); // undefined
 */
export function parseImportDate(text: string): ImportDate | undefined {
  const trimmed = text.trim();
  if (DAY_FORM.test(trimmed)) {
    const at = dateTimeToInstant(trimmed);
    return at === null ? undefined : { at, precision: "day" };
  }
  const match = MINUTE_FORM.exec(trimmed);
  if (!match) return undefined;
  const [year, month, day, hour, minute] = match.slice(1).map(Number) as [number, number, number, number, number];
  const local = localMinute(year, month, day, hour, minute);
  return local ? { at: local.toISOString(), precision: "minute" } : undefined;
}

// An ISO 8601 date, optionally with a time (seconds and fraction optional) and a zone.
const DATE_TIME = /^(\d{4})-(\d{2})-(\d{2})(?:[T ](\d{2}):(\d{2})(?::(\d{2})(?:[.,](\d+))?)?)?(Z|[+-]\d{2}(?::?\d{2})?)?$/i;

const MONTH_LENGTHS = [31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31];

function daysInMonth(year: number, month: number): number {
  const leap = (year % 4 === 0 && year % 100 !== 0) || year % 400 === 0;
  return (MONTH_LENGTHS[month - 1] ?? 0) + (month === 2 && leap ? 1 : 0);
}

/** The zone offset of a suffix in minutes east of UTC; null for none. */
function zoneMinutes(zone: string | undefined): number | null {
  if (zone === undefined) return null;
  if (zone.toUpperCase() === "Z") return 0;
  const digits = zone.slice(1).replace(":", "");
  const hours = Number(digits.slice(0, 2));
  const minutes = digits.length > 2 ? Number(digits.slice(2)) : 0;
  if (hours > 23 || minutes > 59) return Number.NaN;
  return (zone.startsWith("-") ? -1 : 1) * (hours * 60 + minutes);
}

/**
 * Reads a deletion or creation time: an ISO 8601 date-time ("2026-10-24T08:30:00.000Z",
 * "2026-10-24T08:30+08:00", "2026-10-24 08:30:15") or a bare date, as ISO 8601 UTC text
 * with milliseconds; null for anything else, including days and hours that do not
 * exist. A time without a zone is local time and a bare date is midnight UTC, as the
 * platform reads them.
 *
 * @example
 *   parseDateTimeText("2026-10-24T08:30+08:00"); // "2026-10-24T00:30:00.000Z"
 *   parseDateTimeText("2026-02-30T00:00:00Z"); // null
 *   parseDateTimeText("昨天"); // null
 */
export function parseDateTimeText(text: string): string | null {
  const match = DATE_TIME.exec(text.trim());
  if (!match) return null;
  const [, yearText, monthText, dayText, hourText, minuteText, secondText, fraction, zone] = match;
  const [year, month, day] = [Number(yearText), Number(monthText), Number(dayText)];
  const [hour, minute, second] = [Number(hourText ?? 0), Number(minuteText ?? 0), Number(secondText ?? 0)];
  const milliseconds = Number((fraction ?? "").padEnd(3, "0").slice(0, 3));
  if (month < 1 || month > 12 || day < 1 || day > daysInMonth(year, month)) return null;
  if (hour > 23 || minute > 59 || second > 59) return null;
  const offset = zoneMinutes(zone);
  if (Number.isNaN(offset)) return null;
  const utc = new Date(0);
  utc.setUTCFullYear(year, month - 1, day);
  utc.setUTCHours(hour, minute, second, milliseconds);
  if (offset !== null) return new Date(utc.getTime() - offset * 60_000).toISOString();
  if (hourText === undefined) return utc.toISOString();
  const local = new Date(2000, 0, 1);
  local.setFullYear(year, month - 1, day);
  local.setHours(hour, minute, second, milliseconds);
  return local.toISOString();
}
