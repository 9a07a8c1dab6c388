import { afterAll, describe, expect, it } from "vitest";
import { dateTimeToInstant, dayPrecisionNoon, formatEnteredAt, formatMonthDay, formatWhen, formatWhenShort, instantToInputs } from "./time";

// Node re-reads TZ whenever it is assigned, so one run covers zones on both sides of UTC.
const originalZone = process.env.TZ;
afterAll(() => {
  process.env.TZ = originalZone;
});

const zones = [
  { zone: "America/Los_Angeles", offsetHours: -8 },
  { zone: "America/Sao_Paulo", offsetHours: -3 },
  { zone: "Asia/Shanghai", offsetHours: 8 },
  { zone: "Pacific/Auckland", offsetHours: 13 },
];

describe.each(zones)("in $zone", ({ zone, offsetHours }) => {
  const inZone = () => {
    process.env.TZ = zone;
  };

  it("stores a day as 12:00 UTC of that date and refuses dates that do not exist", () => {
    inZone();
    expect(dateTimeToInstant("2024-02-29")).toBe("2024-02-29T12:00:00.000Z");
    expect(dateTimeToInstant("2026-02-29")).toBeNull();
    expect(dateTimeToInstant("2026-02-30")).toBeNull();
    expect(dateTimeToInstant("2026-13-01")).toBeNull();
    expect(dateTimeToInstant("2026-3-5")).toBeNull();
    expect(dateTimeToInstant("0050-06-01")).toBe("0050-06-01T12:00:00.000Z");
  });

  it("stores a minute as the local date and time", () => {
    inZone();
    // March 5 is outside daylight saving in all four zones' hemispheres except Auckland (+13).
    const expectedUtcHour = (9 - offsetHours + 24) % 24;
    const instant = dateTimeToInstant("2026-03-05", "09:30");
    expect(instant).not.toBeNull();
    expect(new Date(instant as string).getUTCHours()).toBe(expectedUtcHour);
    expect(instantToInputs(instant as string, "minute")).toEqual({ date: "2026-03-05", time: "09:30" });
    expect(dateTimeToInstant("2026-02-29", "09:30")).toBeNull();
    expect(dateTimeToInstant("2026-03-05", "24:00")).toBeNull();
    expect(dateTimeToInstant("2026-03-05", "10:75")).toBeNull();
    expect(dateTimeToInstant("2026-03-05", "ab:cd")).toBeNull();
    expect(instantToInputs(dateTimeToInstant("2026-03-05", "7") as string, "minute").time).toBe("07:00");
  });

  it("keeps a day-precision date as stored when turning it back into inputs", () => {
    inZone();
    expect(instantToInputs("2026-03-05T12:00:00.000Z", "day")).toEqual({ date: "2026-03-05", time: "00:00" });
  });

  it("corrects a day-precision time to noon UTC of its local date", () => {
    inZone();
    const expected = offsetHours < 0 ? "2026-03-04T12:00:00.000Z" : "2026-03-05T12:00:00.000Z";
    expect(dayPrecisionNoon("2026-03-05T00:00:00.000Z")).toBe(expected);
    expect(dayPrecisionNoon("2026-03-05T12:00:00.000Z")).toBeNull();
    expect(dayPrecisionNoon("2026-03-05T12:00:00.250Z")).toBeNull();
    expect(dayPrecisionNoon("not a time")).toBeNull();
  });

  it("formats times for display", () => {
    inZone();
    const day = { occurred_at: "2026-03-05T12:00:00.000Z", occurred_precision: "day" as const };
    expect(formatWhen(day)).toBe("2026-03-05 · 记到日");
    expect(formatWhenShort(day)).toBe("3月5日");
    expect(formatWhen({ occurred_at: null, occurred_precision: "day" })).toBe("未记录时间");
    expect(formatWhenShort({ occurred_at: null, occurred_precision: "day" })).toBe("");
    const minute = { occurred_at: dateTimeToInstant("2026-01-09", "08:05"), occurred_precision: "minute" as const };
    expect(formatWhen(minute)).toBe("2026-01-09 08:05");
    expect(formatWhenShort(minute)).toBe("1月9日 08:05");
    expect(formatMonthDay(minute.occurred_at as string)).toBe("1月9日");
    expect(formatEnteredAt(minute.occurred_at as string)).toBe("录入于 2026-01-09 08:05");
  });
});
