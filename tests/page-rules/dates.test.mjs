// Dates and times of the page, as tables.
import { test } from "node:test";
import assert from "node:assert/strict";
import {
  evaluateShiftEnd,
  formatOfflineHours,
  formatRemainingTime,
  indiaDate,
  localTimeOn,
  parseDeadline,
  timeOfDayOfTimestamp,
  utcTimeOfDay,
} from "../../src/script/rules/dates.js";

test("the workday is the calendar date in India, YYYY-MM-DD", () => {
  const cases = [
    ["2026-03-02T06:00:00.000Z", "2026-03-02"],
    ["2026-03-02T18:29:59.999Z", "2026-03-02"],
    ["2026-03-02T18:30:00.000Z", "2026-03-03"], // midnight in India
    ["2026-12-31T20:00:00.000Z", "2027-01-01"],
    ["2028-02-28T19:00:00.000Z", "2028-02-29"],
  ];
  for (const [moment, expected] of cases) assert.equal(indiaDate(new Date(moment)), expected, moment);
});

test("attendance times are the UTC time of day", () => {
  assert.equal(utcTimeOfDay(new Date("2026-03-02T23:04:05.678Z")), "23:04:05");
});

test("the time of day of a raw-log timestamp, whatever its fraction or offset", () => {
  const cases = [
    ["2026-03-02T08:15:00.123456+00:00", "08:15:00"],
    ["2026-03-02T08:15:00+00:00", "08:15:00"],
    ["2026-03-02T08:15:00Z", "08:15:00"],
    ["2026-03-02T08:15:00", "08:15:00"],
    ["2026-03-02 08:15:00", "08:15:00"],
    ["2026-03-02", null],
    ["", null],
    [null, null],
  ];
  for (const [timestamp, expected] of cases) assert.equal(timeOfDayOfTimestamp(timestamp), expected, String(timestamp));
});

test("remaining time reads days, hours, minutes and seconds", () => {
  const cases = [
    [1000, "0d 0h 0m 1s remaining"],
    [1999, "0d 0h 0m 1s remaining"],
    [86400000 + 3723000, "1d 1h 2m 3s remaining"],
    [24 * 3600 * 1000 - 1, "0d 23h 59m 59s remaining"],
  ];
  for (const [ms, expected] of cases) assert.equal(formatRemainingTime(ms), expected);
});

test("shift end and overtime boundary", () => {
  // [start, end, now (seconds since midnight), endText, ended]
  const cases = [
    ["09:00:00", "18:00:00", 18 * 3600 - 1, "18:00:00", false],
    ["09:00:00", "18:00:00", 18 * 3600, "18:00:00", true],
    ["09:30:00", null, 18 * 3600 + 29 * 60, "18:30:00", false], // no end: start + 9 hours
    ["09:30:00", "", 18 * 3600 + 30 * 60, "18:30:00", true],
    [null, null, 18 * 3600, "18:00:00", true], // no times: 09:00 to 18:00
    ["00:00:00", null, 18 * 3600, "18:00:00", true], // hour 0 reads as 9
    ["22:00:00", "06:00:00", 23 * 3600, "06:00:00", false], // across midnight never ends
    ["16:00:00", null, 23 * 3600, "01:00:00", false],
  ];
  for (const [start, end, now, endText, ended] of cases) {
    assert.deepEqual(evaluateShiftEnd(start, end, now), { endText, ended }, `${start}-${end} at ${now}`);
  }
});

test("offline hours: one decimal, halves upwards", () => {
  const cases = [
    [5400, "1.5"],
    [3600, "1"],
    [180, "0.1"], // 0.05 h rounds up
    [179, "0"],
    [37800, "10.5"],
  ];
  for (const [seconds, expected] of cases) assert.equal(formatOfflineHours(seconds), expected);
});

test("offline times are today's local date at the given hour", () => {
  const today = new Date(2026, 2, 2, 15, 45, 12);
  const start = localTimeOn(today, "09:05");
  assert.deepEqual([start.getFullYear(), start.getMonth(), start.getDate()], [2026, 2, 2]);
  assert.deepEqual([start.getHours(), start.getMinutes(), start.getSeconds()], [9, 5, 0]);
});

test("deadlines that do not parse count as none", () => {
  assert.equal(parseDeadline(null), null);
  assert.equal(parseDeadline(""), null);
  assert.equal(parseDeadline("soon"), null);
  assert.equal(parseDeadline("2026-03-02T10:00:00Z").toISOString(), "2026-03-02T10:00:00.000Z");
});
