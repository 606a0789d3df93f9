// Dates and times of the page: pure functions of their arguments.

// The workday as the backend stores it: the date in India, "YYYY-MM-DD". Built from the
// formatter's parts: some web views lack the "en-CA" date pattern and would give "12/17/2026".
const INDIA_DATE_FORMAT = new Intl.DateTimeFormat("en-CA", {
  timeZone: "Asia/Kolkata",
  year: "numeric",
  month: "2-digit",
  day: "2-digit",
});

export function indiaDate(moment = new Date()) {
  const parts = Object.fromEntries(INDIA_DATE_FORMAT.formatToParts(moment).map((part) => [part.type, part.value]));
  return `${parts.year}-${parts.month}-${parts.day}`;
}

// The UTC time of day, "HH:MM:SS", as attendance rows hold it.
export function utcTimeOfDay(moment = new Date()) {
  return moment.toISOString().slice(11, 19);
}

// The time of day "HH:MM:SS" written in a backend timestamp ("2026-03-02T08:15:00",
// with or without a fraction or an offset), or null when it holds none.
export function timeOfDayOfTimestamp(timestamp) {
  const match = /[T ](\d{2}:\d{2}:\d{2})/.exec(String(timestamp ?? ""));
  return match ? match[1] : null;
}

// "1d 2h 3m 4s remaining" for a positive number of milliseconds.
export function formatRemainingTime(remainingMs) {
  const totalSeconds = Math.floor(remainingMs / 1000);
  const days = Math.floor(totalSeconds / 86400);
  const hours = Math.floor((totalSeconds % 86400) / 3600);
  const minutes = Math.floor((totalSeconds % 3600) / 60);
  const seconds = totalSeconds % 60;
  return `${days}d ${hours}h ${minutes}m ${seconds}s remaining`;
}

function leadingInteger(text) {
  return parseInt(String(text).split(":")[0], 10);
}

// Shift end from the employee's shift times ("HH:MM:SS" or empty), and whether it has
// passed at nowSeconds (seconds since local midnight).
export function evaluateShiftEnd(shiftStart, shiftEnd, nowSeconds) {
  let endText = shiftEnd;
  if (!endText) {
    const startText = shiftStart || "09:00:00";
    const startHour = leadingInteger(startText) || 9; // no number, or hour 0, reads as 9
    const endHour = String((startHour + 9) % 24).padStart(2, "0");
    const minutes = startText.split(":")[1] || "00";
    endText = `${endHour}:${minutes}:00`;
  }
  const [hour, minute, second] = [0, 1, 2].map((i) => parseInt(String(endText).split(":")[i], 10) || 0);
  const endSeconds = hour * 3600 + minute * 60 + second;
  const startHour = leadingInteger(shiftStart || "09") || 0;
  // A shift whose end lies before its start (across midnight) never counts as ended.
  return { endText, ended: nowSeconds >= endSeconds && hour >= startHour };
}

export function secondsSinceLocalMidnight(moment) {
  return moment.getHours() * 3600 + moment.getMinutes() * 60 + moment.getSeconds();
}

// The local date of `today` at "HH:MM".
export function localTimeOn(today, hhmm) {
  const [hours, minutes] = hhmm.split(":").map((part) => parseInt(part, 10));
  const moment = new Date(today.getTime());
  moment.setHours(hours, minutes, 0, 0);
  return moment;
}

// Hours of an offline period for HR: one decimal, halves upwards, shortest form (5400 -> "1.5").
export function formatOfflineHours(durationSeconds) {
  return String(Math.round(durationSeconds / 360) / 10);
}

// A task's deadline as a date, or null when it has none or it does not parse.
export function parseDeadline(deadline) {
  if (!deadline) return null;
  const moment = new Date(deadline);
  return Number.isNaN(moment.getTime()) ? null : moment;
}
