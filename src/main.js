// Tavrin Agent portal page.

// ==== Session: sign-in, attendance, tracking decision, poll, sign-out ====
// (page state, showToast, handleTabClick, init, restore, handleLogin, check-in, check-out)

// Without the agent's bridge the page can neither sign in nor track: stop before any handler is attached.
if (!window.__TAVRIN__ || !window.__TAVRIN__.core || typeof window.__TAVRIN__.core.invoke !== "function") {
  throw new Error("Tavrin Agent bridge is not available; the portal cannot start.");
}

let supabaseClient = null;
let currentEmployeeId = null;
let currentEmployeeName = null;
let currentEmployeeDept = null;
let dataPollInterval = null;
let isTrackingEnabled = true;
let currentShiftDate = null;
let lastBroadcastCheck = new Date().toISOString();
let lastOvertimeWarningDate = null;
const knownProjectIds = new Set();

const POLL_INTERVAL_MS = 10000;
const TOAST_LIFETIME_MS = 3000;
const MISSED_CHECKOUT_WARNING_DELAY_MS = 2000;
const EXIT_AFTER_CHECKOUT_DELAY_MS = 1500;

// Calls one of the agent's commands; resolves with its JSON result, rejects with its error text.
function invokeAgent(command, args = {}) {
  return window.__TAVRIN__.core.invoke(command, args);
}

// The workday as the backend stores it: today's date in India, "YYYY-MM-DD". Built from the
// formatter's parts: some web views lack the "en-CA" date pattern and would give "12/17/2026".
const INDIA_DATE_FORMAT = new Intl.DateTimeFormat("en-CA", {
  timeZone: "Asia/Kolkata",
  year: "numeric",
  month: "2-digit",
  day: "2-digit",
});

function getTodayDate() {
  const parts = Object.fromEntries(
    INDIA_DATE_FORMAT.formatToParts(new Date()).map((part) => [part.type, part.value]),
  );
  return `${parts.year}-${parts.month}-${parts.day}`;
}

// The current UTC time of day, "HH:MM:SS", as attendance rows hold it.
function utcTimeOfDay() {
  return new Date().toISOString().split("T")[1].split(".")[0];
}

function byId(id) {
  return document.getElementById(id);
}

function showElement(id) {
  byId(id)?.classList.remove("hidden");
}

function hideElement(id) {
  byId(id)?.classList.add("hidden");
}

// Starts a list or check function without waiting; its failure is logged, never thrown at the caller.
function launch(fn, ...args) {
  try {
    const pending = fn(...args);
    if (pending && typeof pending.catch === "function") {
      pending.catch((error) => console.error(`${fn.name} failed:`, error));
    }
  } catch (error) {
    console.error(`${fn.name} failed:`, error);
  }
}

function showToast(message, type = "info") {
  const container = byId("toast-container");
  if (!container) return;

  const toast = document.createElement("div");
  toast.className = `toast ${type}`;

  const icon = document.createElement("span");
  icon.className = "toast-icon";
  icon.textContent = type === "success" ? "✅" : type === "error" ? "❌" : "🔔";

  const text = document.createElement("span");
  text.className = "toast-message";
  text.textContent = message;

  toast.append(icon, text);
  container.appendChild(toast);

  setTimeout(() => {
    if (toast.parentElement === container) toast.remove();
  }, TOAST_LIFETIME_MS);
}
window.showToast = showToast;

// Refresh of each tab's content when it is chosen; Report Issue and System have nothing to load.
const TAB_LOADERS = {
  "tab-tasks": fetchAndDisplayProjects,
  "tab-leave": fetchAndDisplayLeaves,
  "tab-docs": fetchAndDisplayDocuments,
  "tab-logs": fetchAndDisplayWorkLogs,
  "tab-notifications": fetchAndDisplayAlerts,
};

function handleTabClick(event) {
  const button = event.currentTarget instanceof Element ? event.currentTarget : event.target.closest(".tab-btn");
  if (!button) return;
  const target = button.getAttribute("data-target");

  document.querySelectorAll(".tab-btn").forEach((tab) => tab.classList.remove("active"));
  document.querySelectorAll(".tab-pane").forEach((pane) => {
    pane.classList.remove("active");
    pane.classList.add("hidden");
  });

  button.classList.add("active");
  const pane = byId(target);
  if (pane) {
    pane.classList.remove("hidden");
    pane.classList.add("active");
  }

  const loader = TAB_LOADERS[target];
  if (currentEmployeeId && loader) launch(loader, currentEmployeeId);
}
window.handleTabClick = handleTabClick;

// The session badge: active (green, pulsing) while the agent tracks, grey otherwise.
function setSessionBadge(tracked) {
  const badge = byId("session-status-badge");
  if (!badge) return;
  const dot = document.createElement("span");
  dot.className = "status-dot";
  if (tracked) {
    badge.removeAttribute("style");
  } else {
    dot.style.background = "#94a3b8";
    dot.style.boxShadow = "none";
    badge.style.color = "#94a3b8";
    badge.style.background = "rgba(148, 163, 184, 0.1)";
    badge.style.border = "1px solid rgba(148, 163, 184, 0.2)";
  }
  badge.replaceChildren(dot, document.createTextNode(tracked ? " Active Session" : " Untracked Session"));
}

async function init() {
  try {
    const config = await invokeAgent("get_supabase_config");
    supabaseClient = supabase.createClient(config.url, config.key);
  } catch (error) {
    console.error("Failed to initialize:", error);
  }
}

// The employee row for a sign-in e-mail; null when there is none, or more than one.
async function findEmployeeByEmail(email) {
  const { data, error } = await supabaseClient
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

// An approved leave request covering today, or null. Overlapping approved requests are common
// (a sick day inside a vacation), so take one row instead of failing on several.
async function findApprovedLeaveToday(employeeId) {
  const today = getTodayDate();
  const { data } = await supabaseClient
    .from("leave_requests")
    .select("id")
    .eq("employee_id", employeeId)
    .eq("status", "approved")
    .lte("start_date", today)
    .gte("end_date", today)
    .limit(1)
    .maybeSingle();
  return data ?? null;
}

// Today's attendance row with the given columns; { row, failed } so callers can tell "none" from "unknown".
async function findTodaysAttendance(employeeId, columns) {
  const { data, error } = await supabaseClient
    .from("attendance_records")
    .select(columns)
    .eq("employee_id", employeeId)
    .eq("date", getTodayDate())
    .maybeSingle();
  return { row: error ? null : data, failed: Boolean(error), error };
}

async function restoreSession() {
  const savedId = localStorage.getItem("savedEmployeeId");
  if (!savedId || !supabaseClient) return;

  try {
    const { data } = await supabaseClient.auth.getSession();
    const user = data?.session?.user;
    if (!user) return;
    const employee = user.email ? await findEmployeeByEmail(user.email) : null;
    const sessionEmployeeId = employee ? String(employee.id) : user.id;
    if (sessionEmployeeId !== savedId) return;

    currentEmployeeId = savedId;
    await registerDailyCheckIn(savedId, false);

    const { data: profile } = await supabaseClient
      .from("employees")
      .select("name, department")
      .eq("id", savedId)
      .maybeSingle();
    const dept = profile?.department ?? null;

    await applyTrackingDecision(savedId, dept, { announce: false, pauseFailureText: "pause_monitoring failed on restore:" });
    showSuccessScreen(profile ? profile.name : savedId, savedId, dept);
  } catch (error) {
    console.error("Could not restore the session:", error);
  }
}

async function handleLogin(event) {
  event.preventDefault();
  const email = byId("email").value;
  const password = byId("password").value;
  const errorMsg = byId("error-msg");
  const loginBtn = byId("login-btn");

  errorMsg.classList.add("hidden");
  loginBtn.disabled = true;
  loginBtn.textContent = "Connecting...";

  try {
    const { data, error } = await supabaseClient.auth.signInWithPassword({ email, password });
    if (error) throw error;
    const user = data.user;

    const employee = await findEmployeeByEmail(user.email);
    const employeeId = employee ? String(employee.id) : user.id;
    const dept = employee?.department ?? null;

    await registerDailyCheckIn(employeeId, byId("wfh-checkbox").checked);
    await applyTrackingDecision(employeeId, dept, { announce: true, pauseFailureText: "pause_monitoring failed on login:" });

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

// Time of the employee's first recorded activity in today's UTC day, else now ("HH:MM:SS").
async function firstActivityTime(employeeId) {
  const today = getTodayDate();
  const { data, error } = await supabaseClient
    .from("screentime_raw_logs")
    .select("timestamp")
    .eq("employee_id", employeeId)
    .gte("timestamp", `${today}T00:00:00.000Z`)
    .lte("timestamp", `${today}T23:59:59.999Z`)
    .order("timestamp", { ascending: true })
    .limit(1);
  const first = !error && Array.isArray(data) ? data[0] : null;
  if (first && first.timestamp) return String(first.timestamp).split("T")[1].split(".")[0];
  return utcTimeOfDay();
}

async function registerDailyCheckIn(employeeId, isWfh) {
  if (!employeeId) return;
  try {
    const today = getTodayDate();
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

    if (await findApprovedLeaveToday(employeeId)) {
      console.log("Employee has approved leave today in leave_requests, skipping check-in registration.");
      return;
    }

    if (!row) {
      const checkIn = await firstActivityTime(employeeId);
      await supabaseClient.from("attendance_records").insert({
        employee_id: employeeId,
        date: today,
        status: isWfh ? "wfh" : "present",
        check_in: checkIn,
      });
      currentShiftDate = today;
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

    if (Object.keys(change).length > 0) {
      await supabaseClient.from("attendance_records").update(change).eq("id", row.id);
      console.log("Resuming shift. Updated attendance record (wiped manual check_out and/or updated WFH status).", change);
    }
    currentShiftDate = today;
  } catch (error) {
    console.warn("Failed to set attendance status", error);
  }
}

// Decides whether the agent tracks this session and tells it so.
async function applyTrackingDecision(employeeId, dept, { announce, pauseFailureText }) {
  let tracking = true;
  let onLeave = false;

  if (dept) {
    const { data, error } = await supabaseClient
      .from("department_settings")
      .select("is_tracking_enabled")
      .eq("department_name", dept)
      .maybeSingle();
    if (!error && data && data.is_tracking_enabled === false) tracking = false;
  }

  const { data: today } = await supabaseClient
    .from("attendance_records")
    .select("status")
    .eq("employee_id", employeeId)
    .eq("date", getTodayDate())
    .maybeSingle();
  if (today && today.status === "on_leave") {
    tracking = false;
    onLeave = true;
    if (announce) console.log("Employee is on leave today. Tracking disabled.");
  } else if (await findApprovedLeaveToday(employeeId)) {
    tracking = false;
    onLeave = true;
    if (announce) console.log("Employee has approved leave request today. Tracking disabled.");
  }

  isTrackingEnabled = tracking;

  if (tracking) {
    hideElement("manual-checkout-btn");
    setSessionBadge(true);
    await invokeAgent("start_monitoring_with_credentials", { employeeId });
    return;
  }

  if (announce) console.log(`${dept || "Unknown"} department: Tracking dynamically disabled.`);
  try {
    await invokeAgent("pause_monitoring");
  } catch (error) {
    console.warn(pauseFailureText, error);
  }
  if (onLeave) hideElement("manual-checkout-btn");
  else showElement("manual-checkout-btn");
  setSessionBadge(false);
}

function showSuccessScreen(userLabel, empId, dept) {
  currentEmployeeDept = dept;
  currentEmployeeId = empId || userLabel;
  currentEmployeeName = userLabel;

  hideElement("login-screen");
  showElement("success-screen");

  if (userLabel) {
    byId("connected-user-text").textContent = userLabel;
    byId("avatar-initial").textContent = String(userLabel).charAt(0).toUpperCase();
  }

  if (!currentEmployeeId) return;
  launch(fetchAndDisplayDocuments, currentEmployeeId);
  launch(fetchAndDisplayProjects, currentEmployeeId);
  launch(fetchAndDisplayAlerts, currentEmployeeId);
  launch(fetchAndDisplayWorkLogs, currentEmployeeId);

  if (dataPollInterval) clearInterval(dataPollInterval);
  dataPollInterval = setInterval(pollMainScreen, POLL_INTERVAL_MS);

  launch(fetchAndDisplayLeaves, currentEmployeeId);
  launch(checkAdminForcedCheckout, currentEmployeeId);
  launch(checkMissingCheckouts, currentEmployeeId);
}

// Keeps the main screen in step with the backend, also while the window sits in the tray.
function pollMainScreen() {
  if (byId("success-screen").classList.contains("hidden")) return;
  const employeeId = currentEmployeeId;
  launch(fetchAndDisplayProjects, employeeId);
  launch(fetchAndDisplayLeaves, employeeId);
  launch(fetchAndDisplayWorkLogs, employeeId);
  launch(checkAdminForcedCheckout, employeeId);
  launch(checkBroadcasts, employeeId);
  launch(fetchAndDisplayAlerts, employeeId);
  launch(checkAndHandleLeaveStatus, employeeId);
}

// In an untracked session nothing closes the day by itself: remind the employee of an open earlier day.
async function checkMissingCheckouts(employeeId) {
  if (isTrackingEnabled || !supabaseClient || !employeeId) return;
  try {
    const { data, error } = await supabaseClient
      .from("attendance_records")
      .select("date, check_out, status")
      .eq("employee_id", employeeId)
      .lt("date", getTodayDate())
      .order("date", { ascending: false })
      .limit(1)
      .maybeSingle();
    if (error || !data) return;
    if (!data.check_out && (data.status === "present" || data.status === "wfh")) {
      setTimeout(() => {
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

// Stamps today's check-out for the signed-in employee. With `strict`, errors the backend returns
// are thrown; a failed lookup of today's row always is, since writing blind could duplicate the day.
async function stampCheckOut({ strict, onSignOut }) {
  const now = utcTimeOfDay();
  const { row, failed, error } = await findTodaysAttendance(currentEmployeeId, "id, status, check_in");
  if (failed) throw error;

  if (row) {
    if (row.status === "on_leave") return;
    const change = { check_out: now };
    if (!row.check_in) change.check_in = now;
    if (row.status === "absent" || row.status === "weekly_off") change.status = "present";
    const { error: updateError } = await supabaseClient.from("attendance_records").update(change).eq("id", row.id);
    if (strict && updateError) throw updateError;
    if (onSignOut) console.log("Check-out stamped on sign-out:", now);
    return;
  }

  const { error: insertError } = await supabaseClient.from("attendance_records").insert({
    employee_id: currentEmployeeId,
    date: getTodayDate(),
    status: "present",
    check_in: now,
    check_out: now,
  });
  if (strict && insertError) throw insertError;
  if (onSignOut) console.log("Created attendance record on sign-out:", now);
}

async function handleSignOut() {
  if (supabaseClient && currentEmployeeId) {
    try {
      await stampCheckOut({ strict: false, onSignOut: true });
    } catch (error) {
      console.warn("Could not stamp check-out on sign-out:", error);
    }
  }

  try {
    await invokeAgent("stop_monitoring_and_logout");
    await supabaseClient.auth.signOut();
    localStorage.removeItem("savedEmployeeId");
    hideElement("manual-checkout-btn");
  } catch (error) {
    console.error("Error during log out:", error);
  }

  clearInterval(dataPollInterval);
  dataPollInterval = null;
  currentEmployeeId = null;
  currentEmployeeName = null;

  hideElement("success-screen");
  showElement("login-screen");
  byId("email").value = "";
  byId("password").value = "";
  const loginBtn = byId("login-btn");
  loginBtn.disabled = false;
  loginBtn.textContent = "Log In & Connect";
}

function handleHide() {
  try {
    invokeAgent("hide_window").catch(() => {});
  } catch {
    // Hiding is a convenience; a failure leaves the window where it is.
  }
}

async function exitAfterCheckOut() {
  try {
    await invokeAgent("exit_app");
  } catch (error) {
    try {
      const exitProcess = window.__TAVRIN__.process?.exit;
      if (typeof exitProcess !== "function") throw new Error("no process exit");
      await exitProcess(0);
    } catch {
      window.close();
    }
  }
}

async function handleManualCheckout() {
  const button = byId("manual-checkout-btn");
  if (!currentEmployeeId || !supabaseClient) return;

  button.disabled = true;
  button.textContent = "Saving...";
  try {
    await stampCheckOut({ strict: true, onSignOut: false });
    showToast("Checked out successfully!", "success");
    setTimeout(exitAfterCheckOut, EXIT_AFTER_CHECKOUT_DELAY_MS);
  } catch (error) {
    console.error("Manual check-out failed:", error);
    showToast("Failed to check out.", "error");
    button.disabled = false;
    button.textContent = "Check Out";
  }
}

// Refresh buttons act only for a signed-in employee.
function whenSignedIn(loader) {
  return () => {
    if (currentEmployeeId) launch(loader, currentEmployeeId);
  };
}

byId("manual-checkout-btn")?.addEventListener("click", handleManualCheckout);

document.addEventListener("DOMContentLoaded", () => {
  init().then(restoreSession);

  document.querySelectorAll(".tab-btn").forEach((tab) => tab.addEventListener("click", handleTabClick));
  byId("login-form").addEventListener("submit", handleLogin);
  byId("hide-btn").addEventListener("click", handleHide);
  byId("refresh-docs-btn").addEventListener("click", whenSignedIn(fetchAndDisplayDocuments));
  byId("refresh-projects-btn").addEventListener("click", whenSignedIn(fetchAndDisplayProjects));
  byId("clear-assignments-history-btn").addEventListener("click", () => launch(clearAssignmentsHistory));
  byId("refresh-logs-btn").addEventListener("click", whenSignedIn(fetchAndDisplayWorkLogs));
  byId("refresh-notifications-btn").addEventListener("click", whenSignedIn(fetchAndDisplayAlerts));
  byId("signout-btn").addEventListener("click", handleSignOut);
  attachRequestHandlers();
});

// ==== Lists and checks of the main screen ====
// Alerts and broadcasts, leave / offline time / issue reports, tasks, documents.

async function fetchAndDisplayProjects(employeeId) {}
async function clearAssignmentsHistory() {}
async function fetchAndDisplayLeaves(employeeId) {}
async function fetchAndDisplayWorkLogs(employeeId) {}
async function fetchAndDisplayDocuments(employeeId) {}
async function fetchAndDisplayAlerts(employeeId) {}
async function checkBroadcasts(employeeId) {}
async function checkAdminForcedCheckout(employeeId) {}
async function checkAndHandleLeaveStatus(employeeId) {}
// Attaches the Report Issue form and the leave and offline-time dialogs (called at start-up).
function attachRequestHandlers() {}
