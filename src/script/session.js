// Sign-in, restore, attendance, the tracking decision, the poll and sign-out.
import { page } from "./state.js";
import { byId, hideElement, showElement } from "./dom.js";
import { invokeAgent, launch } from "./agent.js";
import { showToast } from "./toast.js";
import { setSessionBadge } from "./session-badge.js";
import { runOneAtATime } from "./one-at-a-time.js";
import { beginSession, sessionTicket, startSessionGeneration } from "./session-guard.js";
import { indiaDate, utcTimeOfDay } from "./rules/dates.js";
import { avatarInitial } from "./rules/text.js";
import {
  departmentTracks,
  findEmployeeByEmail,
  findTodaysAttendance,
  firstActivityTime,
  hasApprovedLeaveToday,
  leaveToday,
} from "./backend.js";
import {
  checkAdminForcedCheckout,
  checkAndHandleLeaveStatus,
  checkBroadcasts,
  fetchAndDisplayAlerts,
  resetAlertsList,
} from "./alerts.js";
import { fetchAndDisplayLeaves, fetchAndDisplayWorkLogs, resetRequestLists } from "./requests.js";
import { fetchAndDisplayProjects, forgetTasks } from "./tasks.js";
import { fetchAndDisplayDocuments, resetDocumentsList } from "./documents.js";

const POLL_INTERVAL_MS = 10000;
const MISSED_CHECKOUT_WARNING_DELAY_MS = 2000;
const EXIT_AFTER_CHECKOUT_DELAY_MS = 1500;

export async function init() {
  try {
    const config = await invokeAgent("get_supabase_config");
    page.client = window.supabase.createClient(config.url, config.key);
  } catch (error) {
    console.error("Failed to initialize:", error);
  }
}

// Brings back the remembered employee at start-up. A sign-in submitted meanwhile begins a session
// of its own: from then on the restore writes, tells the agent and shows nothing.
export async function restoreSession() {
  const savedId = localStorage.getItem("savedEmployeeId");
  if (!savedId || !page.client) return;
  const current = sessionTicket();

  try {
    const { data } = await page.client.auth.getSession();
    const user = data?.session?.user;
    if (!user) return;
    const employee = user.email ? await findEmployeeByEmail(user.email) : null;
    const sessionEmployeeId = employee ? String(employee.id) : user.id;
    if (!current() || sessionEmployeeId !== savedId) return;

    page.employeeId = savedId;
    await registerDailyCheckIn(savedId, false, current);
    if (!current()) return;

    const { data: profile } = await page.client
      .from("employees")
      .select("name, department")
      .eq("id", savedId)
      .maybeSingle();
    const dept = profile?.department ?? null;

    await applyTrackingDecision(savedId, dept, {
      announce: false,
      pauseFailureText: "pause_monitoring failed on restore:",
      current,
      onStart: () => (page.restoreStartedTracking = true),
    });
    if (!current()) return;
    showSuccessScreen(profile ? profile.name : savedId, savedId, dept);
  } catch (error) {
    console.error("Could not restore the session:", error);
  } finally {
    page.restoreStartedTracking = false;
  }
}

// A sign-in cut in after the restore told the agent to track the remembered employee: the agent
// ignores a start while a task runs, so that task is stopped before anyone else's can begin (and
// stays stopped when this sign-in fails).
async function stopRestoredTracking() {
  if (!page.restoreStartedTracking) return;
  page.restoreStartedTracking = false;
  try {
    await invokeAgent("pause_monitoring");
  } catch (error) {
    console.warn("pause_monitoring failed on login:", error);
  }
}

export async function handleLogin(event) {
  event.preventDefault();
  const email = byId("email").value;
  const password = byId("password").value;
  const errorMsg = byId("error-msg");
  const loginBtn = byId("login-btn");

  errorMsg.classList.add("hidden");
  loginBtn.disabled = true;
  loginBtn.textContent = "Connecting...";
  const current = beginSession();

  try {
    await stopRestoredTracking();
    const { data, error } = await page.client.auth.signInWithPassword({ email, password });
    if (error) throw error;
    const user = data.user;

    const employee = await findEmployeeByEmail(user.email);
    const employeeId = employee ? String(employee.id) : user.id;
    const dept = employee?.department ?? null;

    await registerDailyCheckIn(employeeId, byId("wfh-checkbox").checked, current);
    await applyTrackingDecision(employeeId, dept, {
      announce: true,
      pauseFailureText: "pause_monitoring failed on login:",
      current,
    });

    localStorage.setItem("savedEmployeeId", employeeId);
    showSuccessScreen(employee?.name || user.email || employeeId, employeeId, dept);
  } catch (error) {
    console.error("Sign-in failed:", error);
    errorMsg.textContent = (error && typeof error === "object" && error.message) || "Invalid credentials.";
    errorMsg.classList.remove("hidden");
    loginBtn.disabled = false;
    loginBtn.textContent = "Log In & Connect";
  }
}

// `current` tells whether the session that asked is still the page's: once it is not, nothing more
// is written.
export async function registerDailyCheckIn(employeeId, isWfh, current = () => true) {
  if (!employeeId) return;
  try {
    const today = indiaDate();
    const { row, failed, error } = await findTodaysAttendance(employeeId, "id, check_in, check_out, status");
    if (failed) {
      // Writing blind could add a second row for the day; leave the day as it is.
      console.warn("Could not read today's attendance; check-in not recorded.", error);
      return;
    }

    if (row && row.status === "on_leave") {
      console.log("Employee is on leave today, skipping check-in registration.");
      return;
    }

    if (await hasApprovedLeaveToday(employeeId)) {
      console.log("Employee has approved leave today in leave_requests, skipping check-in registration.");
      return;
    }

    if (!row) {
      const checkIn = await firstActivityTime(employeeId);
      if (!current()) return;
      const { error: insertError } = await page.client.from("attendance_records").insert({
        employee_id: employeeId,
        date: today,
        status: isWfh ? "wfh" : "present",
        check_in: checkIn,
      });
      if (insertError) {
        console.warn("Failed to set attendance status", insertError);
        return;
      }
      if (!current()) return;
      page.shiftDate = today;
      console.log(`Logged ${isWfh ? "WFH" : "Present"} for today with check_in ${checkIn}.`);
      return;
    }

    const change = {};
    if (!row.check_in) change.check_in = await firstActivityTime(employeeId);
    if (row.status === "absent" || row.status === "weekly_off") {
      change.status = isWfh ? "wfh" : "present";
    } else if (isWfh) {
      change.status = "wfh";
    }
    if (row.check_out) change.check_out = null;

    if (!current()) return;
    if (Object.keys(change).length > 0) {
      const { error: updateError } = await page.client.from("attendance_records").update(change).eq("id", row.id);
      if (updateError) {
        console.warn("Failed to set attendance status", updateError);
        return;
      }
      console.log("Resuming shift. Updated attendance record (wiped manual check_out and/or updated WFH status).", change);
      if (!current()) return;
    }
    page.shiftDate = today;
  } catch (error) {
    console.warn("Failed to set attendance status", error);
  }
}

// Decides whether the agent tracks this session and tells it so, unless `current` says the session
// that asked has ended.
async function applyTrackingDecision(employeeId, dept, { announce, pauseFailureText, current, onStart }) {
  let tracking = await departmentTracks(dept);
  const leave = await leaveToday(employeeId);
  if (!current()) return;
  if (leave) {
    tracking = false;
    if (announce && leave === "attendance") console.log("Employee is on leave today. Tracking disabled.");
    if (announce && leave === "request") console.log("Employee has approved leave request today. Tracking disabled.");
  }

  page.trackingEnabled = tracking;

  if (tracking) {
    hideElement("manual-checkout-btn");
    setSessionBadge(true);
    const started = invokeAgent("start_monitoring_with_credentials", { employeeId });
    if (onStart) onStart();
    await started;
    return;
  }

  if (announce) console.log(`${dept || "Unknown"} department: Tracking dynamically disabled.`);
  try {
    await invokeAgent("pause_monitoring");
  } catch (error) {
    console.warn(pauseFailureText, error);
  }
  if (!current()) return;
  if (leave) hideElement("manual-checkout-btn");
  else showElement("manual-checkout-btn");
  setSessionBadge(false);
}

// Another employee signs in on this page: nothing of the previous one's lists may show or count.
function forgetPreviousEmployee(employeeId) {
  if (page.tasks.ownerId === employeeId) return;
  forgetTasks(employeeId);
  resetRequestLists();
  resetDocumentsList();
  resetAlertsList();
}

export function showSuccessScreen(userLabel, empId, dept) {
  startSessionGeneration();
  page.employeeDept = dept;
  page.employeeId = empId || userLabel;
  page.employeeName = userLabel;
  forgetPreviousEmployee(page.employeeId);

  hideElement("login-screen");
  showElement("success-screen");

  if (userLabel) {
    byId("connected-user-text").textContent = userLabel;
    byId("avatar-initial").textContent = avatarInitial(userLabel);
  }

  const employeeId = page.employeeId;
  if (!employeeId) return;
  launch(fetchAndDisplayDocuments, employeeId);
  launch(fetchAndDisplayProjects, employeeId);
  launch(fetchAndDisplayAlerts, employeeId);
  launch(fetchAndDisplayWorkLogs, employeeId);

  if (page.pollTimer) clearInterval(page.pollTimer);
  page.pollTimer = setInterval(pollMainScreen, POLL_INTERVAL_MS);

  launch(fetchAndDisplayLeaves, employeeId);
  launch(checkAdminForcedCheckout, employeeId);
  launch(checkMissingCheckouts, employeeId);
}

// Keeps the main screen in step with the backend, also while the window sits in the tray.
function pollMainScreen() {
  if (byId("success-screen").classList.contains("hidden")) return;
  const employeeId = page.employeeId;
  launch(fetchAndDisplayProjects, employeeId);
  launch(fetchAndDisplayLeaves, employeeId);
  launch(fetchAndDisplayWorkLogs, employeeId);
  launch(checkAdminForcedCheckout, employeeId);
  launch(checkBroadcasts, employeeId);
  launch(fetchAndDisplayAlerts, employeeId);
  launch(checkAndHandleLeaveStatus, employeeId);
}

// In an untracked session nothing closes the day by itself: remind the employee of an open earlier day.
export async function checkMissingCheckouts(employeeId) {
  if (page.trackingEnabled || !page.client || !employeeId) return;
  const current = sessionTicket();
  try {
    const { data, error } = await page.client
      .from("attendance_records")
      .select("date, check_out, status")
      .eq("employee_id", employeeId)
      .lt("date", indiaDate())
      .order("date", { ascending: false })
      .limit(1)
      .maybeSingle();
    if (error || !data) return;
    if (!data.check_out && (data.status === "present" || data.status === "wfh")) {
      setTimeout(() => {
        if (!current()) return;
        showToast(
          `⚠️ You forgot to Check Out on ${data.date}. Please submit an Issue to HR to correct your timesheet.`,
          "error",
        );
      }, MISSED_CHECKOUT_WARNING_DELAY_MS);
    }
  } catch (error) {
    console.warn("Failed to check for missing checkouts", error);
  }
}

// One stamp of the day at a time, whichever button asks: a stamp waits for the one under way, so it
// finds the row that one wrote instead of inserting a second row for the same day.
function stampCheckOutInTurn(options) {
  const employeeId = page.employeeId;
  const earlier = page.dayStamp || Promise.resolve();
  const run = earlier.catch(() => {}).then(() => stampCheckOut(employeeId, options));
  page.dayStamp = run;
  const forget = () => {
    if (page.dayStamp === run) page.dayStamp = null;
  };
  run.then(forget, forget);
  return run;
}

// Stamps today's check-out for the employee. With `strict`, errors the backend returns are thrown;
// a failed lookup of today's row always is, since writing blind could duplicate the day.
async function stampCheckOut(employeeId, { strict, onSignOut }) {
  const now = utcTimeOfDay();
  const { row, failed, error } = await findTodaysAttendance(employeeId, "id, status, check_in");
  if (failed) throw error;

  if (row) {
    if (row.status === "on_leave") return;
    const change = { check_out: now };
    if (!row.check_in) change.check_in = now;
    if (row.status === "absent" || row.status === "weekly_off") change.status = "present";
    const { error: updateError } = await page.client.from("attendance_records").update(change).eq("id", row.id);
    if (strict && updateError) throw updateError;
    if (onSignOut) console.log("Check-out stamped on sign-out:", now);
    return;
  }

  const { error: insertError } = await page.client.from("attendance_records").insert({
    employee_id: employeeId,
    date: indiaDate(),
    status: "present",
    check_in: now,
    check_out: now,
  });
  if (strict && insertError) throw insertError;
  if (onSignOut) console.log("Created attendance record on sign-out:", now);
}

// One sign-out at a time: a second click while one runs would stamp the day again, and on a day
// without a row both stamps would insert one.
export function handleSignOut() {
  return runOneAtATime("signOut", signOut);
}

async function signOut() {
  if (page.client && page.employeeId) {
    try {
      await stampCheckOutInTurn({ strict: false, onSignOut: true });
    } catch (error) {
      console.warn("Could not stamp check-out on sign-out:", error);
    }
  }

  try {
    await invokeAgent("stop_monitoring_and_logout");
    await page.client.auth.signOut();
    localStorage.removeItem("savedEmployeeId");
    hideElement("manual-checkout-btn");
  } catch (error) {
    console.error("Error during log out:", error);
  }

  clearInterval(page.pollTimer);
  page.pollTimer = null;
  page.employeeId = null;
  page.employeeName = null;
  startSessionGeneration();

  hideElement("success-screen");
  showElement("login-screen");
  byId("email").value = "";
  byId("password").value = "";
  const loginBtn = byId("login-btn");
  loginBtn.disabled = false;
  loginBtn.textContent = "Log In & Connect";
}

export function handleHide() {
  try {
    invokeAgent("hide_window").catch(() => {});
  } catch {
    // Hiding is a convenience; a failure leaves the window where it is.
  }
}

async function exitAfterCheckOut() {
  try {
    await invokeAgent("exit_app");
  } catch {
    try {
      const exitProcess = window.__TAVRIN__.process?.exit;
      if (typeof exitProcess !== "function") throw new Error("no process exit");
      await exitProcess(0);
    } catch {
      window.close();
    }
  }
}

export async function handleManualCheckout() {
  const button = byId("manual-checkout-btn");
  if (!page.employeeId || !page.client) return;
  // The sign-out under way stamps the day and ends the session; checking out too would quit the
  // program the employee chose to sign out of.
  if (page.inFlight.signOut) return;

  button.disabled = true;
  button.textContent = "Saving...";
  try {
    await stampCheckOutInTurn({ strict: true, onSignOut: false });
    showToast("Checked out successfully!", "success");
    setTimeout(exitAfterCheckOut, EXIT_AFTER_CHECKOUT_DELAY_MS);
  } catch (error) {
    console.error("Manual check-out failed:", error);
    showToast("Failed to check out.", "error");
    button.disabled = false;
    button.textContent = "Check Out";
  }
}
