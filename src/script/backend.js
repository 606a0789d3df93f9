// Backend queries that more than one part of the page asks.
import { page } from "./state.js";
import { indiaDate, timeOfDayOfTimestamp, utcTimeOfDay } from "./rules/dates.js";

// The employee row for a sign-in e-mail; null when there is none, or more than one.
export async function findEmployeeByEmail(email) {
  const { data, error } = await page.client
    .from("employees")
    .select("id, name, department")
    .eq("email", email)
    .single();
  if (error || !data) {
    console.warn("Could not find employee record by email. Using auth UUID directly.", error);
    return null;
  }
  return data;
}

// Today's attendance row with the given columns; { row, failed } so callers can tell "none" from "unknown".
export async function findTodaysAttendance(employeeId, columns) {
  const { data, error } = await page.client
    .from("attendance_records")
    .select(columns)
    .eq("employee_id", employeeId)
    .eq("date", indiaDate())
    .maybeSingle();
  return { row: error ? null : data, failed: Boolean(error), error };
}

// Whether an approved leave request covers today. Overlapping approved requests are common
// (a sick day inside a vacation), so one row is asked for instead of failing on several.
export async function hasApprovedLeaveToday(employeeId) {
  const today = indiaDate();
  const { data, error } = await page.client
    .from("leave_requests")
    .select("id")
    .eq("employee_id", employeeId)
    .eq("status", "approved")
    .lte("start_date", today)
    .gte("end_date", today)
    .limit(1)
    .maybeSingle();
  return !error && !!data;
}

// Why the employee is on leave today: "attendance" (an on-leave attendance row), "request" (an
// approved leave request covering today) or null. A failed lookup reads as no leave.
export async function leaveToday(employeeId) {
  const { row } = await findTodaysAttendance(employeeId, "status");
  if (row && row.status === "on_leave") return "attendance";
  return (await hasApprovedLeaveToday(employeeId)) ? "request" : null;
}

// Whether the department's setting leaves tracking on (no department or no setting: on).
export async function departmentTracks(dept) {
  if (!dept) return true;
  const { data, error } = await page.client
    .from("department_settings")
    .select("is_tracking_enabled")
    .eq("department_name", dept)
    .maybeSingle();
  return error || !data || data.is_tracking_enabled !== false;
}

// Time of the employee's first recorded activity in today's UTC day, else now ("HH:MM:SS").
export async function firstActivityTime(employeeId) {
  const today = indiaDate();
  const { data, error } = await page.client
    .from("screentime_raw_logs")
    .select("timestamp")
    .eq("employee_id", employeeId)
    .gte("timestamp", `${today}T00:00:00.000Z`)
    .lte("timestamp", `${today}T23:59:59.999Z`)
    .order("timestamp", { ascending: true })
    .limit(1);
  const first = !error && Array.isArray(data) ? data[0] : null;
  return (first && timeOfDayOfTimestamp(first.timestamp)) || utcTimeOfDay();
}

// Name of the signed-in employee as HR notifications show it.
export function employeeNameOrId() {
  return page.employeeName || page.employeeId;
}

export function insertHrNotification(type, title, message) {
  return page.client.from("notifications").insert({ type, title, message });
}

// An HR notification that must not change the outcome of the action that sent it.
export async function sendHrNotificationQuietly(type, title, message) {
  try {
    const { error } = await insertHrNotification(type, title, message);
    if (error) console.warn("HR notification not stored:", error);
  } catch (err) {
    console.warn("HR notification not stored:", err);
  }
}
