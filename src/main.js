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

// ---- Small helpers of this section ----

// Today's date in India ("YYYY-MM-DD"); the workday of attendance and leave.
function agentBridgeAvailable() {
  const core = window.__TAVRIN__ && window.__TAVRIN__.core;
  return !!core && typeof core.invoke === "function";
}

function invokeAgentCommand(command, args) {
  if (!agentBridgeAvailable()) return Promise.reject("Command bridge unavailable");
  return window.__TAVRIN__.core.invoke(command, args);
}

// Builds an element; text is always set as text, never parsed as markup.
function buildElement(tag, { className, text, style, attrs } = {}, children = []) {
  const node = document.createElement(tag);
  if (className) node.className = className;
  if (style) node.style.cssText = style;
  if (attrs) for (const [name, value] of Object.entries(attrs)) node.setAttribute(name, value);
  if (text !== undefined && text !== null) node.textContent = String(text);
  for (const child of children) if (child) node.append(child);
  return node;
}

// Line icons; the markup is constant, never built from data.
const ICON_PATHS = {
  check: '<polyline points="20 6 9 17 4 12"></polyline>',
  clock: '<circle cx="12" cy="12" r="10"></circle><polyline points="12 6 12 12 16 14"></polyline>',
  undo: '<polyline points="1 4 1 10 7 10"></polyline><path d="M3.51 15a9 9 0 1 0 2.13-9.36L1 10"></path>',
  users:
    '<path d="M17 21v-2a4 4 0 0 0-4-4H5a4 4 0 0 0-4 4v2"></path><circle cx="9" cy="7" r="4"></circle>' +
    '<path d="M23 21v-2a4 4 0 0 0-3-3.87"></path><path d="M16 3.13a4 4 0 0 1 0 7.75"></path>',
  cross: '<path d="M18 6L6 18M6 6l12 12"></path>',
  download:
    '<path d="M21 15v4a2 2 0 0 1-2 2H5a2 2 0 0 1-2-2v-4"></path><polyline points="7 10 12 15 17 10"></polyline>' +
    '<line x1="12" y1="15" x2="12" y2="3"></line>',
};

function buildIcon(name, size, stroke = "currentColor") {
  const holder = document.createElement("span");
  holder.innerHTML =
    `<svg xmlns="http://www.w3.org/2000/svg" width="${size}" height="${size}" viewBox="0 0 24 24" fill="none" ` +
    `stroke="${stroke}" stroke-width="2" stroke-linecap="round" stroke-linejoin="round">${ICON_PATHS[name]}</svg>`;
  return holder.firstChild;
}

// Status looks: a request is decided "approved" or "rejected", a task ends "done" or "failed".
function requestStatusClass(status) {
  if (status === "approved") return "status-done";
  if (status === "rejected") return "status-failed";
  return "status-active";
}

function taskStatusClass(status) {
  if (status === "done") return "status-done";
  if (status === "failed") return "status-failed";
  return "status-active";
}

function buildStatusTag(status, tagClass) {
  return buildElement("span", {
    className: `status-tag ${tagClass}`,
    text: String(status ?? "").toUpperCase(),
  });
}

function buildListMessage(text, className = "loading-state", style) {
  return buildElement("div", { className, text, style });
}

// The text a list shows when loading it failed, in the error colour.
function buildListFailure(text) {
  return buildListMessage(text, "loading-state", "color: var(--color-error);");
}

// Name of the signed-in employee as HR notifications show it.
function employeeNameOrId() {
  return currentEmployeeName || currentEmployeeId;
}

function insertHrNotification(type, title, message) {
  return supabaseClient.from("notifications").insert({ type, title, message });
}

// An HR notification that must not change the outcome of the action that sent it.
async function sendHrNotificationQuietly(type, title, message) {
  try {
    const { error } = await insertHrNotification(type, title, message);
    if (error) console.warn("HR notification not stored:", error);
  } catch (err) {
    console.warn("HR notification not stored:", err);
  }
}

function readStoredJsonArray(key) {
  const stored = localStorage.getItem(key);
  if (stored === null) return [];
  const value = JSON.parse(stored); // invalid JSON is the caller's failure
  return Array.isArray(value) ? value : [];
}

function createdAtMillis(row, missing) {
  const millis = row && row.created_at ? Date.parse(row.created_at) : NaN;
  return Number.isNaN(millis) ? missing : millis;
}

// Newest first; the sort is stable, so equal times keep their order.
function sortNewestFirst(rows, missingMillis) {
  return rows
    .map((row) => ({ row, millis: createdAtMillis(row, missingMillis) }))
    .sort((a, b) => (a.millis === b.millis ? 0 : a.millis > b.millis ? -1 : 1))
    .map((entry) => entry.row);
}

// Rows of the first answer in order, then the second answer's rows not yet present.
// With preferSecondCopy a row found by both keeps its place but takes the second copy.
function mergeRowsById(firstRows, secondRows, preferSecondCopy = false) {
  const merged = [...firstRows];
  const indexById = new Map(merged.map((row, index) => [row.id, index]));
  for (const row of secondRows) {
    if (!indexById.has(row.id)) {
      indexById.set(row.id, merged.length);
      merged.push(row);
    } else if (preferSecondCopy) {
      merged[indexById.get(row.id)] = row;
    }
  }
  return merged;
}

function removeHiddenClass(id) {
  const node = document.getElementById(id);
  if (node) node.classList.remove("hidden");
}

function addHiddenClass(id) {
  const node = document.getElementById(id);
  if (node) node.classList.add("hidden");
}

function clearFieldValues(ids) {
  for (const id of ids) {
    const field = document.getElementById(id);
    if (field) field.value = "";
  }
}

function fieldValue(id) {
  const field = document.getElementById(id);
  return field ? field.value : "";
}

// ---- Broadcasts and alerts ----

const BROADCAST_TITLE_PATTERN = /^\[(broadcast:[^\]]+)\]\s*(.*)$/;

// { tag, displayTitle } of a broadcast title, or null for any other title.
function parseBroadcastTitle(title) {
  const match = BROADCAST_TITLE_PATTERN.exec(typeof title === "string" ? title : "");
  return match ? { tag: match[1], displayTitle: match[2] } : null;
}

function comparableIdentity(value) {
  return value === null || value === undefined ? "" : String(value).trim().toLowerCase();
}

// Whether a broadcast tag addresses the employee { id, name, dept }.
function broadcastReachesEmployee(tag, employee) {
  if (tag === "broadcast:all") return true;
  if (tag.startsWith("broadcast:dept:")) {
    const department = tag.split(":")[2];
    return !!employee.dept && employee.dept === department;
  }
  if (tag.startsWith("broadcast:emp:")) {
    const entries = tag
      .split(":")[2]
      .split(",")
      .map((entry) => entry.trim().toLowerCase());
    return [employee.id, employee.name]
      .map(comparableIdentity)
      .some((identity) => identity !== "" && entries.includes(identity));
  }
  return false;
}

function signedInEmployee() {
  return { id: currentEmployeeId, name: currentEmployeeName, dept: currentEmployeeDept };
}

// A broadcast row as { row, displayTitle } when it is addressed to the signed-in employee.
function addressedBroadcast(row) {
  const parsed = parseBroadcastTitle(row && row.title);
  if (!parsed || !broadcastReachesEmployee(parsed.tag, signedInEmployee())) return null;
  return { row, displayTitle: parsed.displayTitle };
}

// Overlapping poll calls would announce a broadcast twice; a call waits out the previous one by skipping.
let broadcastCheckInFlight = false;

async function checkBroadcasts(employeeId) {
  if (!supabaseClient || !employeeId || broadcastCheckInFlight) return;
  broadcastCheckInFlight = true;
  try {
    const { data, error } = await supabaseClient
      .from("notifications")
      .select("*")
      .eq("type", "info")
      .like("title", "[broadcast:%")
      .gt("created_at", lastBroadcastCheck)
      .order("created_at", { ascending: true });
    if (error) {
      console.error("Failed to check broadcasts", error);
      return;
    }
    const rows = data || [];
    if (rows.length > 0 && rows[rows.length - 1].created_at) {
      lastBroadcastCheck = rows[rows.length - 1].created_at;
    }
    for (const row of rows) {
      const broadcast = addressedBroadcast(row);
      if (broadcast) announceBroadcast(broadcast.displayTitle, row.message ?? "");
    }
  } catch (err) {
    console.error("Failed to check broadcasts", err);
  } finally {
    broadcastCheckInFlight = false;
  }
}

function announceBroadcast(displayTitle, message) {
  showToast(`🔔 ${displayTitle}: ${message}`, "info");
  removeHiddenClass("alerts-badge");
  console.log("Broadcast received:", displayTitle);
  invokeAgentCommand("show_notification", { title: displayTitle, body: message }).catch((err) =>
    console.error("Notification invoke failed:", err),
  );
  if (/Project|Submission|Extension/.test(displayTitle) && currentEmployeeId) {
    fetchAndDisplayProjects(currentEmployeeId);
  }
}

function readHiddenAlerts() {
  return readStoredJsonArray("hiddenAlerts");
}

function storeHiddenAlerts(ids) {
  localStorage.setItem("hiddenAlerts", JSON.stringify(ids));
}

function dismissAlert(alertId) {
  const hidden = readHiddenAlerts();
  if (!hidden.some((entry) => String(entry) === String(alertId))) hidden.push(String(alertId));
  storeHiddenAlerts(hidden);
  fetchAndDisplayAlerts(currentEmployeeId);
}

function dismissAllAlerts(listedIds) {
  storeHiddenAlerts([...readHiddenAlerts(), ...listedIds]);
  fetchAndDisplayAlerts(currentEmployeeId);
}

function showNoAlerts(list) {
  list.replaceChildren(buildElement("p", { className: "empty-msg", text: "No alerts found." }));
  addHiddenClass("alerts-badge");
}

const ALERT_TITLE_COLOURS = { warning: "#F59E0B", danger: "#EF4444" };

function buildAlertCard(row, displayTitle) {
  const dismiss = buildElement(
    "button",
    {
      className: "delete-alert-btn",
      attrs: { title: "Dismiss", type: "button" },
      style:
        "position: absolute; top: 12px; right: 12px; background: transparent; border: none; cursor: pointer; " +
        "padding: 4px; color: var(--color-text-secondary); opacity: 0.6;",
    },
    [buildIcon("cross", 14)],
  );
  dismiss.addEventListener("mouseenter", () => (dismiss.style.opacity = "1"));
  dismiss.addEventListener("mouseleave", () => (dismiss.style.opacity = "0.6"));
  dismiss.addEventListener("click", () => dismissAlert(row.id));

  const titleColour = ALERT_TITLE_COLOURS[row.type] || "var(--color-primary)";
  return buildElement(
    "div",
    {
      className: "notification-card",
      style:
        "position: relative; background: rgba(255,255,255,0.02); border: 1px solid var(--color-border); " +
        "padding: 16px; border-radius: 8px; margin-bottom: 12px;",
    },
    [
      dismiss,
      buildElement("div", {
        className: "notification-title",
        text: displayTitle,
        style: `color: ${titleColour}; font-weight: 600; font-size: 14px; margin-bottom: 6px;`,
      }),
      buildElement("div", {
        className: "notification-body",
        text: row.message ?? "",
        style: "color: var(--color-text); font-size: 13px; line-height: 1.4; margin-bottom: 8px;",
      }),
      buildElement("div", {
        className: "notification-time",
        text: row.created_at ? new Date(row.created_at).toLocaleString() : "",
        style: "color: var(--color-text-secondary); font-size: 11px;",
      }),
    ],
  );
}

function buildClearAllBar(listedIds) {
  const button = buildElement("button", {
    className: "btn btn-outline",
    text: "Clear All",
    attrs: { id: "clear-all-alerts-btn", type: "button" },
    style: "padding: 4px 10px; font-size: 11px; border-radius: 4px;",
  });
  button.addEventListener("click", () => dismissAllAlerts(listedIds));
  return buildElement("div", { style: "display: flex; justify-content: flex-end; margin-bottom: 12px;" }, [button]);
}

async function fetchAndDisplayAlerts(employeeId) {
  if (!supabaseClient || !employeeId) return;
  try {
    const { data, error } = await supabaseClient
      .from("notifications")
      .select("*")
      .like("title", "[broadcast:%")
      .order("created_at", { ascending: false })
      .limit(30);
    if (error) {
      console.error("Failed to fetch alerts", error);
      return;
    }
    const list = document.getElementById("notifications-list");
    if (!list) return;
    const hidden = new Set(readHiddenAlerts().map(String));
    const shown = (data || [])
      .filter((row) => !hidden.has(String(row.id)))
      .map(addressedBroadcast)
      .filter(Boolean);
    if (shown.length === 0) {
      showNoAlerts(list);
      return;
    }
    const listedIds = shown.map(({ row }) => row.id);
    list.replaceChildren(
      buildClearAllBar(listedIds),
      ...shown.map(({ row, displayTitle }) => buildAlertCard(row, displayTitle)),
    );
  } catch (err) {
    console.error("Failed to fetch alerts", err);
  }
}

// ---- Leave approved mid-session ----

let leaveCheckInFlight = false;

function showUntrackedSessionBadge() {
  const badge = document.getElementById("session-status-badge");
  if (!badge) return;
  const dot = buildElement("span", { className: "status-dot", style: "background: #94a3b8; box-shadow: none;" });
  badge.replaceChildren(dot, document.createTextNode(" Untracked Session"));
  badge.style.color = "#94a3b8";
  badge.style.background = "rgba(148, 163, 184, 0.1)";
  badge.style.border = "1px solid rgba(148, 163, 184, 0.2)";
}

// Leave for today: an "on_leave" attendance row, or an approved request covering today.
// A failed lookup reads as no leave for this poll.
async function isOnLeaveToday(employeeId) {
  const today = getTodayDate();
  const attendance = await supabaseClient
    .from("attendance_records")
    .select("status")
    .eq("employee_id", employeeId)
    .eq("date", today)
    .maybeSingle();
  if (!attendance.error && attendance.data && attendance.data.status === "on_leave") return true;
  // Overlapping approved requests are still leave: one row is enough.
  const approved = await supabaseClient
    .from("leave_requests")
    .select("id")
    .eq("employee_id", employeeId)
    .eq("status", "approved")
    .lte("start_date", today)
    .gte("end_date", today)
    .limit(1)
    .maybeSingle();
  return !approved.error && !!approved.data;
}

async function checkAndHandleLeaveStatus(employeeId) {
  if (!supabaseClient || !employeeId || !isTrackingEnabled || leaveCheckInFlight) return;
  leaveCheckInFlight = true;
  try {
    const onLeave = await isOnLeaveToday(employeeId);
    // Another path may have stopped tracking while the lookups ran.
    if (!onLeave || !isTrackingEnabled) return;
    console.log("Leave approved mid-session. Stopping monitor...");
    isTrackingEnabled = false;
    try {
      await invokeAgentCommand("pause_monitoring");
    } catch (err) {
      console.error("pause_monitoring failed:", err);
    }
    addHiddenClass("manual-checkout-btn");
    showUntrackedSessionBadge();
    showToast("Your leave has been approved. Activity tracking has been stopped.", "info");
  } catch (err) {
    console.error("Failed to check live leave status:", err);
  } finally {
    leaveCheckInFlight = false;
  }
}

// ---- Overtime warning ----

function leadingInteger(text) {
  return parseInt(String(text).split(":")[0], 10);
}

// Shift end from the employee's shift times ("HH:MM:SS" or empty), and whether it has
// passed at nowSeconds (seconds since local midnight).
function evaluateShiftEnd(shiftStart, shiftEnd, nowSeconds) {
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

async function checkAdminForcedCheckout(employeeId) {
  if (!supabaseClient || !employeeId) return;
  try {
    const now = new Date();
    const nowSeconds = now.getHours() * 3600 + now.getMinutes() * 60 + now.getSeconds();
    const { data, error } = await supabaseClient
      .from("employees")
      .select("expected_shift_start, expected_shift_end")
      .eq("id", employeeId)
      .maybeSingle();
    if (error || !data) return;
    const { ended } = evaluateShiftEnd(data.expected_shift_start, data.expected_shift_end, nowSeconds);
    if (currentShiftDate && currentShiftDate !== lastOvertimeWarningDate) {
      window.hasShownOvertimeWarning = false;
      lastOvertimeWarningDate = currentShiftDate;
    }
    if (ended && !window.hasShownOvertimeWarning) {
      showToast("Your standard shift has ended. Additional time is being tracked as overtime.", "info");
      window.hasShownOvertimeWarning = true;
      lastOvertimeWarningDate = currentShiftDate;
    }
  } catch (err) {
    console.error("Could not check forced checkout status", err);
  }
}

// ---- Leave requests ----

function isOnlyInitialContent(list, tagName, className, text) {
  const meaningful = [...list.childNodes].filter(
    (node) => node.nodeType !== Node.TEXT_NODE || node.textContent.trim() !== "",
  );
  if (meaningful.length !== 1) return false;
  const only = meaningful[0];
  return (
    only.nodeType === Node.ELEMENT_NODE &&
    only.tagName === tagName &&
    only.className === className &&
    only.textContent === text
  );
}

function buildRequestCard(titleText, subtitle, extraLine, status) {
  const left = buildElement("div", {}, [
    buildElement("div", { className: "card-title", text: titleText }),
    subtitle,
    extraLine,
  ]);
  return buildElement("div", { className: "card" }, [
    buildElement("div", { className: "card-header" }, [left, buildStatusTag(status, requestStatusClass(status))]),
  ]);
}

function formatAppliedDate(createdAt) {
  return new Date(createdAt).toLocaleDateString("en-IN", { day: "2-digit", month: "short", year: "numeric" });
}

function buildLeaveCard(request) {
  return buildRequestCard(
    `📅 ${request.start_date} to ${request.end_date}`,
    buildElement("div", { className: "card-subtitle", text: request.reason ?? "", style: "font-size: 13px; margin-top: 4px;" }),
    request.created_at
      ? buildElement("div", {
          text: `Applied on ${formatAppliedDate(request.created_at)}`,
          style: "font-size: 11px; margin-top: 4px; color: var(--color-text-secondary);",
        })
      : null,
    request.status,
  );
}

async function fetchAndDisplayLeaves(employeeId) {
  const list = document.getElementById("leave-history-list");
  if (!list) return;
  try {
    if (isOnlyInitialContent(list, "P", "loading-docs", "Loading history...")) {
      list.replaceChildren(buildElement("p", { className: "loading-docs", text: "Syncing Leaves..." }));
    }
    const byId = await supabaseClient.from("leave_requests").select("*").eq("employee_id", employeeId);
    let byName = { data: [] };
    if (currentEmployeeName) {
      byName = await supabaseClient.from("leave_requests").select("*").eq("employee_name", currentEmployeeName);
    }
    const merged = mergeRowsById(
      byId.error ? [] : byId.data || [],
      byName.error ? [] : byName.data || [],
    );
    const requests = sortNewestFirst(merged, -Infinity);
    if (requests.length === 0) {
      list.replaceChildren(
        buildListMessage('No leave requests found. Click "Request Leave" above to apply.'),
      );
      return;
    }
    list.replaceChildren(...requests.map(buildLeaveCard));
  } catch (err) {
    console.error("Failed to load leaves:", err);
    list.replaceChildren(buildListFailure("Could not load leave history."));
  }
}

// ---- Offline-time requests ----

function formatTimeOfDay(isoText) {
  return new Date(isoText).toLocaleTimeString([], { hour: "2-digit", minute: "2-digit" });
}

function buildWorkLogCard(log) {
  const minutes = Math.round(Number(log.duration_seconds) / 60);
  return buildRequestCard(
    log.task_name ?? "",
    buildElement("div", {
      className: "card-subtitle",
      text: `${formatTimeOfDay(log.start_time)} - ${formatTimeOfDay(log.end_time)} (${minutes} mins)`,
    }),
    buildElement("div", {
      text: log.reason ?? "",
      style: "font-size: 11px; margin-top: 4px; color: var(--color-text-secondary);",
    }),
    log.status,
  );
}

async function fetchAndDisplayWorkLogs(employeeId) {
  const list = document.getElementById("work-logs-list");
  if (!list) return;
  try {
    if (isOnlyInitialContent(list, "DIV", "loading-state", "Loading logs...")) {
      list.replaceChildren(buildElement("p", { className: "loading-docs", text: "Syncing Logs..." }));
    }
    const { data, error } = await supabaseClient
      .from("manual_time_requests")
      .select("*")
      .eq("employee_id", employeeId)
      .order("created_at", { ascending: false });
    if (error) {
      list.replaceChildren(buildListMessage("No logs found. (Table may not exist)"));
      return;
    }
    if (!data || data.length === 0) {
      list.replaceChildren(buildListMessage("No manual logs submitted."));
      return;
    }
    list.replaceChildren(...data.map(buildWorkLogCard));
  } catch (err) {
    console.error("Failed to load work logs:", err);
    list.replaceChildren(buildListFailure("Could not load work logs."));
  }
}

// Hours of an offline period for HR: one decimal, halves upwards, shortest form (5400 -> "1.5").
function formatOfflineHours(durationSeconds) {
  return String(Math.round(durationSeconds / 360) / 10);
}

// Today's local date at "HH:MM".
function todayAtLocalTime(hhmm) {
  const [hours, minutes] = hhmm.split(":").map((part) => parseInt(part, 10));
  const moment = new Date();
  moment.setHours(hours, minutes, 0, 0);
  return moment;
}

// ---- Request dialogs and the issue form ----

const LEAVE_FIELDS = ["leave-start", "leave-end", "leave-reason"];
const OFFLINE_FIELDS = ["manual-task-name", "manual-start-time", "manual-end-time", "manual-reason"];

async function submitLeaveRequest() {
  const startDate = fieldValue("leave-start");
  const endDate = fieldValue("leave-end");
  const reason = fieldValue("leave-reason").trim();
  if (!startDate || !endDate || !reason) {
    showToast("Please fill in all fields.", "error");
    return;
  }
  if (startDate <= getTodayDate()) {
    showToast("Leave can only be requested for future dates. You cannot apply for today or past dates.", "error");
    return;
  }
  if (startDate > endDate) {
    showToast("Start date must be before end date.", "error");
    return;
  }
  const button = document.getElementById("leave-submit-btn");
  button.disabled = true;
  button.textContent = "Submitting...";
  try {
    const { error } = await supabaseClient.from("leave_requests").insert({
      employee_id: currentEmployeeId,
      employee_name: employeeNameOrId(),
      start_date: startDate,
      end_date: endDate,
      reason,
      status: "pending",
    });
    if (error) {
      console.error("Supabase leave request insert error:", error);
      throw error;
    }
    await sendHrNotificationQuietly(
      "warning",
      `New Leave Request: ${employeeNameOrId()}`,
      `${currentEmployeeName || "Employee"} has submitted a leave request from ${startDate} to ${endDate}. Reason: ${reason}`,
    );
    showToast("Leave request submitted successfully!", "success");
    addHiddenClass("leave-modal");
    clearFieldValues(LEAVE_FIELDS);
    fetchAndDisplayLeaves(currentEmployeeId);
  } catch (err) {
    console.error("Error requesting leave:", err);
    showToast((err && err.message) || "Failed to submit leave request.", "error");
  } finally {
    button.disabled = false;
    button.textContent = "Submit Request";
  }
}

async function submitOfflineTimeRequest() {
  const taskName = fieldValue("manual-task-name").trim();
  const startText = fieldValue("manual-start-time");
  const endText = fieldValue("manual-end-time");
  const reason = fieldValue("manual-reason").trim();
  if (!taskName || !startText || !endText || !reason) {
    showToast("Please fill in all fields.", "error");
    return;
  }
  const start = todayAtLocalTime(startText);
  const end = todayAtLocalTime(endText);
  if (!(end > start)) {
    showToast("End time must be after start time.", "error");
    return;
  }
  const durationSeconds = Math.round((end - start) / 1000);
  if (!supabaseClient) return;
  try {
    const { error } = await supabaseClient.from("manual_time_requests").insert({
      employee_id: currentEmployeeId,
      employee_name: employeeNameOrId(),
      task_name: taskName,
      start_time: start.toISOString(),
      end_time: end.toISOString(),
      duration_seconds: durationSeconds,
      reason,
      status: "pending",
    });
    if (error) throw error;
    await sendHrNotificationQuietly(
      "info",
      "Manual Time Request",
      `Employee ${employeeNameOrId()} requested ${formatOfflineHours(durationSeconds)}h manual time for ${taskName}.`,
    );
    showToast("Manual time request submitted!", "success");
    addHiddenClass("manual-time-modal");
    clearFieldValues(OFFLINE_FIELDS);
    fetchAndDisplayWorkLogs(currentEmployeeId);
  } catch (err) {
    console.error("Error submitting manual time:", err);
    showToast("Failed to submit request.", "error");
  }
}

async function submitIssueReport() {
  const title = fieldValue("issue-title").trim();
  const description = fieldValue("issue-desc").trim();
  if (!title || !description) {
    showToast("Please provide both a title and description.", "error");
    return;
  }
  if (!supabaseClient) return;
  try {
    const { error } = await insertHrNotification(
      "warning",
      `Issue Reported: ${title}`,
      `Employee ${employeeNameOrId()} reported an issue: ${description}`,
    );
    if (error) throw error;
    clearFieldValues(["issue-title", "issue-desc"]);
    showToast("Issue reported successfully.", "success");
  } catch (err) {
    console.error("Error reporting issue:", err);
    showToast("Failed to submit issue.", "error");
  }
}

function attachDialog(openButtonId, dialogId, cancelButtonId, submitButtonId, fieldIds, submit) {
  const openButton = document.getElementById(openButtonId);
  const dialog = document.getElementById(dialogId);
  if (!openButton || !dialog) return;
  openButton.addEventListener("click", () => removeHiddenClass(dialogId));
  const cancelButton = document.getElementById(cancelButtonId);
  if (cancelButton) {
    cancelButton.addEventListener("click", () => {
      addHiddenClass(dialogId);
      clearFieldValues(fieldIds);
    });
  }
  const submitButton = document.getElementById(submitButtonId);
  if (submitButton) submitButton.addEventListener("click", submit);
}

// Attaches the Report Issue form and the leave and offline-time dialogs (called at start-up).
function attachRequestHandlers() {
  const issueButton = document.getElementById("submit-issue-btn");
  if (issueButton) issueButton.addEventListener("click", submitIssueReport);
  attachDialog("open-leave-modal-btn", "leave-modal", "leave-cancel-btn", "leave-submit-btn", LEAVE_FIELDS, submitLeaveRequest);
  attachDialog(
    "open-manual-time-btn",
    "manual-time-modal",
    "manual-cancel-btn",
    "manual-submit-btn",
    OFFLINE_FIELDS,
    submitOfflineTimeRequest,
  );
}

// ---- Tasks ----

let lastProjectsJson = "";
let currentVisibleProjects = [];
const projectIntervals = new Map();
const PROJECTS_ERROR_TEXT = "Could not load tasks.";

function isHistoryTask(task) {
  return !!task && task.status === "done";
}

function readClearedProjectHistory() {
  return readStoredJsonArray("clearedProjectHistory").map(String);
}

function storeClearedProjectHistory(ids) {
  localStorage.setItem("clearedProjectHistory", JSON.stringify(ids));
}

// Gives every task isTeam and teamNamesStr from the rows { name, employee_name } sharing task names.
function withTeamFields(tasks, teamRows) {
  return tasks.map((task) => {
    const members = teamRows.filter((row) => row.name === task.name);
    const isTeam = members.length >= 2;
    const teamNamesStr = isTeam
      ? members
          .map((row) => row.employee_name)
          .filter((name) => name)
          .join(", ")
      : "";
    return { ...task, isTeam, teamNamesStr };
  });
}

async function addTeamMembers(tasks) {
  if (tasks.length === 0) return tasks;
  const names = [...new Set(tasks.map((task) => task.name).filter((name) => name))];
  if (names.length === 0) return withTeamFields(tasks, []);
  try {
    const { data, error } = await supabaseClient.from("projects").select("name, employee_name").in("name", names);
    if (error) {
      console.warn("Could not fetch team project info:", error);
      return tasks;
    }
    return withTeamFields(tasks, data || []);
  } catch (err) {
    console.warn("Could not fetch team project info:", err);
    return tasks;
  }
}

async function fetchEmployeeTasks(employeeId) {
  if (!supabaseClient || !employeeId) return [];
  const byId = await supabaseClient.from("projects").select("*").eq("employee_id", String(employeeId));
  if (byId.error) console.error("Fetch projects by ID error:", byId.error);
  let byName = { data: [] };
  if (currentEmployeeName) {
    byName = await supabaseClient.from("projects").select("*").eq("employee_name", currentEmployeeName);
    if (byName.error) console.error("Fetch projects by name error:", byName.error);
  }
  const merged = mergeRowsById(byId.error ? [] : byId.data || [], byName.error ? [] : byName.data || [], true);
  return addTeamMembers(sortNewestFirst(merged, 0));
}

// The new task to announce (the last new one in list order), or null; remembers the fetched ids.
function takeNewTaskNotice(tasks) {
  let newest = null;
  if (knownProjectIds.size > 0) {
    const fresh = tasks.filter((task) => !knownProjectIds.has(task.id));
    if (fresh.length > 0) newest = fresh[fresh.length - 1];
  }
  knownProjectIds.clear();
  for (const task of tasks) knownProjectIds.add(task.id);
  return newest;
}

function announceNewTask(task) {
  showToast(`📌 New Task Assigned: ${task.name || ""}`, "info");
  invokeAgentCommand("show_notification", {
    title: "New Task Assigned",
    body: `You have been assigned: "${task.name || "New Project"}"`,
  }).catch((err) => console.error("Notification invoke failed:", err));
}

// Drops reopened ("active") tasks from the cleared history and returns the visible tasks.
function applyClearedHistory(tasks) {
  const stored = readClearedProjectHistory();
  const activeIds = new Set(tasks.filter((task) => task.status === "active").map((task) => String(task.id)));
  const kept = stored.filter((id) => !activeIds.has(id));
  if (kept.length !== stored.length) storeClearedProjectHistory(kept);
  const cleared = new Set(kept);
  return tasks.filter((task) => !(isHistoryTask(task) && cleared.has(String(task.id))));
}

function stopProjectTimers() {
  for (const timer of projectIntervals.values()) clearInterval(timer);
  projectIntervals.clear();
}

function showProjectsMessage(list, text, className = "loading-state", style) {
  stopProjectTimers();
  list.replaceChildren(buildListMessage(text, className, style));
}

async function fetchAndDisplayProjects(employeeId) {
  const list = document.getElementById("projects-list");
  if (!list) return;
  try {
    const tasks = await fetchEmployeeTasks(employeeId);
    // From here on nothing waits, so overlapping fetches never interleave their rendering.
    const notice = takeNewTaskNotice(tasks);
    if (notice) announceNewTask(notice);
    const visible = applyClearedHistory(tasks);
    currentVisibleProjects = visible;
    const clearButton = document.getElementById("clear-assignments-history-btn");
    if (clearButton) clearButton.style.display = visible.some(isHistoryTask) ? "inline-block" : "none";

    if (visible.length === 0) {
      if (lastProjectsJson !== "[]") {
        showProjectsMessage(list, "No active tasks assigned.");
        lastProjectsJson = "[]";
      }
      return;
    }
    const json = JSON.stringify(visible);
    const showsError = list.textContent.trim() === PROJECTS_ERROR_TEXT;
    if (json === lastProjectsJson && !showsError) return;
    lastProjectsJson = json;
    stopProjectTimers();
    list.replaceChildren(...visible.map(buildTaskCard));
  } catch (err) {
    console.error("Failed to load projects:", err);
    lastProjectsJson = ""; // the next fetch renders again
    showProjectsMessage(list, PROJECTS_ERROR_TEXT, "small loading-docs", "color: #EF4444;");
  }
}

function parseDeadline(deadline) {
  if (!deadline) return null;
  const moment = new Date(deadline);
  return Number.isNaN(moment.getTime()) ? null : moment;
}

function formatDeadline(moment) {
  return moment.toLocaleString("en-IN", {
    day: "2-digit",
    month: "short",
    year: "numeric",
    hour: "2-digit",
    minute: "2-digit",
    hour12: true,
  });
}

// "1d 2h 3m 4s remaining" for a positive number of milliseconds.
function formatRemainingTime(remainingMs) {
  const totalSeconds = Math.floor(remainingMs / 1000);
  const days = Math.floor(totalSeconds / 86400);
  const hours = Math.floor((totalSeconds % 86400) / 3600);
  const minutes = Math.floor((totalSeconds % 3600) / 60);
  const seconds = totalSeconds % 60;
  return `${days}d ${hours}h ${minutes}m ${seconds}s remaining`;
}

const FIXED_COUNTDOWNS = {
  done: { text: "✓ Task Completed", style: "color: #10b981;" },
  in_review: { text: "⏳ Submission Under Review" },
  failed: { text: "✕ Deadline Missed", urgent: true },
};

function startCountdown(box, task, deadline) {
  const update = () => {
    const remaining = deadline.getTime() - Date.now();
    if (remaining <= 0) {
      box.textContent = "Deadline Passed";
      box.classList.add("countdown-urgent");
      const timer = projectIntervals.get(task.id);
      if (timer !== undefined) clearInterval(timer);
      projectIntervals.delete(task.id);
      return false;
    }
    box.textContent = formatRemainingTime(remaining);
    box.classList.toggle("countdown-urgent", remaining < 24 * 3600 * 1000);
    return true;
  };
  if (update()) projectIntervals.set(task.id, setInterval(update, 1000));
}

function buildCountdownBox(task) {
  const box = buildElement("div", { className: "countdown-box" });
  if (task.status !== "active") {
    const fixed = FIXED_COUNTDOWNS[task.status] || { text: "Deadline Passed" };
    box.textContent = fixed.text;
    if (fixed.style) box.style.cssText = fixed.style;
    if (fixed.urgent) box.classList.add("countdown-urgent");
    return box;
  }
  const deadline = parseDeadline(task.deadline);
  if (!deadline) {
    box.textContent = "No active deadline timer";
    return box;
  }
  startCountdown(box, task, deadline);
  return box;
}

function buildActionButton(label, className, iconName, style, onClick) {
  const button = buildElement("button", { className: `action-btn ${className}`, style, attrs: { type: "button" } }, [
    buildIcon(iconName, 12),
    document.createTextNode(` ${label}`),
  ]);
  button.addEventListener("click", onClick);
  return button;
}

function buildTaskActions(task) {
  const id = String(task.id);
  if (task.status === "active") {
    return buildElement("div", { className: "card-actions" }, [
      buildActionButton("Done", "btn-success", "check", "", () => markProjectDone(id)),
      buildActionButton("Extend", "btn-outline", "clock", "", () => requestProjectExtension(id)),
    ]);
  }
  if (task.status === "failed") {
    return buildElement("div", { className: "card-actions" }, [
      buildActionButton(
        "Request Extension",
        "btn-outline",
        "clock",
        "border: 1px solid rgba(239,68,68,0.4); color: #ef4444;",
        () => requestProjectExtension(id),
      ),
    ]);
  }
  if (task.status === "in_review") {
    const notice = buildElement(
      "div",
      {
        style:
          "display: flex; align-items: center; gap: 6px; color: #f59e0b; background: rgba(245,158,11,0.08); " +
          "border: 1px solid rgba(245,158,11,0.25); border-radius: 6px; padding: 8px; font-size: 11px;",
      },
      [
        buildIcon("clock", 12),
        buildElement("span", {
          text: "Your submission is under review by the admin. You will be notified once a decision is made.",
        }),
      ],
    );
    const retract = buildActionButton(
      "Retract Submission",
      "btn-outline",
      "undo",
      "border: 1px solid rgba(245,158,11,0.35); color: #f59e0b; font-size: 11px;",
      () => retractProjectSubmission(id),
    );
    return buildElement("div", { style: "display: flex; flex-direction: column; gap: 8px;" }, [
      notice,
      buildElement("div", { className: "card-actions" }, [retract]),
    ]);
  }
  return null;
}

function clearCompletedTask(taskId) {
  const stored = readClearedProjectHistory();
  if (stored.includes(taskId)) return;
  storeClearedProjectHistory([...stored, taskId]);
  lastProjectsJson = "";
  showToast("Completed assignment cleared.", "info");
  if (currentEmployeeId) fetchAndDisplayProjects(currentEmployeeId);
}

function buildTaskCard(task) {
  const headerLeft = buildElement("div", {}, [
    buildElement("div", { className: "card-title", text: task.name ?? "" }),
    buildElement("div", { className: "card-subtitle", text: task.description || "No description" }),
    task.isTeam
      ? buildElement(
          "div",
          { style: "display: flex; align-items: center; gap: 4px; font-size: 11px; font-weight: 500; margin-top: 4px;" },
          [buildIcon("users", 12), buildElement("span", { text: `Team: ${task.teamNamesStr}` })],
        )
      : null,
  ]);
  const headerRight = buildElement("div", { style: "display: flex; align-items: center; gap: 6px;" }, [
    buildStatusTag(task.status, taskStatusClass(task.status)),
  ]);
  if (isHistoryTask(task)) {
    const clear = buildElement("button", {
      text: "×",
      attrs: { title: "Clear completed assignment", type: "button" },
      style: "background: transparent; border: none; cursor: pointer; font-size: 14px; opacity: 0.6; padding: 0 2px;",
    });
    const taskId = String(task.id);
    clear.addEventListener("mouseenter", () => (clear.style.opacity = "1"));
    clear.addEventListener("mouseleave", () => (clear.style.opacity = "0.6"));
    clear.addEventListener("click", () => clearCompletedTask(taskId));
    headerRight.append(clear);
  }

  const deadline = parseDeadline(task.deadline);
  const deadlineLine = buildElement(
    "div",
    { className: "task-deadline-badge", style: "display: flex; align-items: center; gap: 4px; font-size: 12px; margin-bottom: 8px;" },
    [buildIcon("clock", 12)],
  );
  if (deadline) {
    deadlineLine.append(
      buildElement("span", { text: "Deadline:" }),
      buildElement("span", {
        text: formatDeadline(deadline),
        style: `font-weight: 600;${task.status === "failed" ? " color: #ef4444;" : ""}`,
      }),
    );
  } else {
    deadlineLine.append(buildElement("span", { text: "No deadline set" }));
  }

  return buildElement("div", { className: "card" }, [
    buildElement("div", { className: "card-header" }, [headerLeft, headerRight]),
    deadlineLine,
    buildCountdownBox(task),
    buildTaskActions(task),
  ]);
}

async function clearAssignmentsHistory() {
  const stored = readClearedProjectHistory();
  const ids = [...stored];
  for (const task of currentVisibleProjects) {
    const id = String(task.id);
    if (isHistoryTask(task) && !ids.includes(id)) ids.push(id);
  }
  storeClearedProjectHistory(ids);
  lastProjectsJson = "";
  showToast("Completed assignments cleared.", "success");
  if (currentEmployeeId) fetchAndDisplayProjects(currentEmployeeId);
}

async function markProjectDone(id) {
  if (!supabaseClient) return;
  try {
    const { error } = await supabaseClient.from("projects").update({ status: "in_review" }).eq("id", id);
    if (error) throw error;
    let name = id;
    try {
      const read = await supabaseClient.from("projects").select("name").eq("id", id).single();
      if (!read.error && read.data && read.data.name) name = read.data.name;
    } catch (err) {
      console.warn("Could not read the task name:", err);
    }
    await sendHrNotificationQuietly(
      "success",
      "Project Completed",
      `Employee ${employeeNameOrId()} marked project "${name}" as done.`,
    );
    showToast("Task submitted for review!", "success");
    fetchAndDisplayProjects(currentEmployeeId);
  } catch (err) {
    console.error("Error marking done", err);
    showToast("Failed to mark task as done.", "error");
  }
}

const RETRACT_REFUSALS = {
  done: "This submission has already been approved by the admin and cannot be retracted.",
  failed: "This project has been marked as failed by the admin. Request an extension instead.",
};

async function retractProjectSubmission(id) {
  if (!supabaseClient) return;
  const confirmed = window.confirm(
    "Retract your submission? The task will return to Active status so you can make changes and re-submit.",
  );
  if (!confirmed) return;
  try {
    const { data, error } = await supabaseClient.from("projects").select("status, name").eq("id", id).maybeSingle();
    if (error) throw error;
    if (!data) throw new Error(`Task ${id} not found`);
    if (data.status !== "in_review") {
      showToast(
        RETRACT_REFUSALS[data.status] || `Retraction is not available — current status is "${data.status}".`,
        "error",
      );
      fetchAndDisplayProjects(currentEmployeeId);
      return;
    }
    const update = await supabaseClient.from("projects").update({ status: "active" }).eq("id", id);
    if (update.error) throw update.error;
    await sendHrNotificationQuietly(
      "info",
      "Submission Retracted",
      `Employee ${employeeNameOrId()} retracted their submission for "${data.name ?? id}" and will re-submit.`,
    );
    showToast("Submission retracted. Task is active again.", "info");
    fetchAndDisplayProjects(currentEmployeeId);
  } catch (err) {
    console.error("Error retracting submission:", err);
    showToast("Failed to retract submission.", "error");
  }
}

// Handlers of the extension dialog's current opening; each opening submits at most once.
let detachExtensionDialog = null;

function requestProjectExtension(id) {
  const dialog = document.getElementById("extension-modal");
  const reasonField = document.getElementById("ext-reason");
  const dateField = document.getElementById("ext-date");
  if (!dialog || !reasonField || !dateField) return;
  if (detachExtensionDialog) detachExtensionDialog();

  reasonField.value = "";
  dateField.value = "";
  dialog.classList.remove("hidden");
  reasonField.focus();

  const submitButton = document.getElementById("ext-submit-btn");
  const cancelButton = document.getElementById("ext-cancel-btn");
  const close = () => {
    dialog.classList.add("hidden");
    detach();
  };
  const onCancel = () => close();
  const onSubmit = () => {
    const reason = reasonField.value.trim();
    const requestedDeadline = dateField.value;
    if (!reason || !requestedDeadline) {
      showToast("Please provide both reason and date.", "error");
      return;
    }
    close();
    sendExtensionRequest(id, reason, requestedDeadline);
  };
  const detach = () => {
    if (submitButton) submitButton.removeEventListener("click", onSubmit);
    if (cancelButton) cancelButton.removeEventListener("click", onCancel);
    if (detachExtensionDialog === detach) detachExtensionDialog = null;
  };
  if (submitButton) submitButton.addEventListener("click", onSubmit);
  if (cancelButton) cancelButton.addEventListener("click", onCancel);
  detachExtensionDialog = detach;
}

async function sendExtensionRequest(id, reason, requestedDeadline) {
  if (!supabaseClient) return;
  try {
    const { data: task, error } = await supabaseClient.from("projects").select("*").eq("id", id).maybeSingle();
    if (error) throw error;
    if (!task) throw new Error(`Task ${id} not found`);
    const extensionRequests = [
      ...(Array.isArray(task.extension_requests) ? task.extension_requests : []),
      {
        requestedDeadline: new Date(requestedDeadline).toISOString(),
        reason,
        status: "pending",
        date: new Date().toISOString(),
      },
    ];
    const update = await supabaseClient
      .from("projects")
      .update({ extension_requests: extensionRequests })
      .eq("id", id);
    if (update.error) throw update.error;
    await sendHrNotificationQuietly(
      "info",
      "Extension Requested",
      `Employee ${employeeNameOrId()} requested an extension for project "${task.name}".`,
    );
    showToast("Extension request sent.", "success");
    fetchAndDisplayProjects(currentEmployeeId);
  } catch (err) {
    console.error("Error requesting extension", err);
    showToast("Failed to request extension.", "error");
  }
}

// ---- Documents ----

const DOCUMENT_CATEGORIES = {
  onboarding: { icon: "📋", label: "Onboarding" },
  payroll: { icon: "💰", label: "Payroll" },
};
const OTHER_DOCUMENT_CATEGORY = { icon: "📁", label: "HR Document" };

function documentFileName(doc) {
  if (doc.file_name) return doc.file_name;
  return `${(doc.title || "HR_Document").replace(/\s+/g, "_")}.txt`;
}

function getDocumentTextContent(doc) {
  const rule = "=".repeat(53);
  const field = (label, value) => `${label.padEnd(15)}: ${value}`;
  return [
    rule,
    "Tavrin SECURE AGENT - OFFICIAL HR RECORD",
    rule,
    field("Document Title", doc.title || documentFileName(doc)),
    field("Category", (doc.category || "HR Record").toUpperCase()),
    field("Employee ID", currentEmployeeId || "Authenticated User"),
    field("Employee Name", currentEmployeeName || "N/A"),
    field("Department", currentEmployeeDept || "General"),
    field("Generated Date", new Date().toLocaleString("en-IN", { timeZone: "Asia/Kolkata" })),
    rule,
    "",
    "OFFICIAL EMPLOYEE NOTIFICATION:",
    "This document has been verified and issued by HR Administration.",
    "By retrieving this record through the Tavrin Desktop Agent, you confirm receipt",
    "of your official organizational communication and payroll records.",
    "",
    "[Tavrin Secure Endpoint Verification Validated - Status: ACTIVE]",
  ].join("\n");
}

// Forgiving base64 (white space skipped, padding optional); throws on any other stray character.
function decodeBase64Bytes(text) {
  const binary = atob(text);
  const bytes = new Uint8Array(binary.length);
  for (let i = 0; i < binary.length; i++) bytes[i] = binary.charCodeAt(i);
  return bytes;
}

// { bytes, fromDataUrl } of a document: a base64 "data:" URL decoded, other content as UTF-8,
// no content as the generated HR record.
function documentBytes(doc) {
  const content = doc.content === null || doc.content === undefined ? "" : String(doc.content);
  const encoder = new TextEncoder();
  if (content.startsWith("data:")) {
    const firstComma = content.indexOf(",");
    let payload = "";
    if (firstComma !== -1) {
      const nextComma = content.indexOf(",", firstComma + 1);
      payload = content.slice(firstComma + 1, nextComma === -1 ? undefined : nextComma);
    }
    try {
      return { bytes: decodeBase64Bytes(payload), fromDataUrl: true };
    } catch (err) {
      console.warn("Base64 decode failed, falling back to raw text:", err);
      return { bytes: encoder.encode(content), fromDataUrl: false };
    }
  }
  if (content !== "") return { bytes: encoder.encode(content), fromDataUrl: false };
  return { bytes: encoder.encode(getDocumentTextContent(doc)), fromDataUrl: false };
}

function downloadInBrowser(fileName, bytes, fromDataUrl) {
  const type = fromDataUrl && fileName.endsWith(".pdf") ? "application/pdf" : "text/plain;charset=utf-8";
  const url = URL.createObjectURL(new Blob([bytes], { type }));
  const link = document.createElement("a");
  link.href = url;
  link.download = fileName;
  document.body.appendChild(link);
  link.click();
  link.remove();
  setTimeout(() => URL.revokeObjectURL(url), 2000);
}

async function downloadAgentDocument(doc) {
  const fileName = documentFileName(doc);
  const { bytes, fromDataUrl } = documentBytes(doc);
  if (agentBridgeAvailable()) {
    try {
      await invokeAgentCommand("save_and_open_document", { filename: fileName, bytes: Array.from(bytes) });
      showToast(`Saved to Downloads & opened: ${fileName}`, "success");
      return;
    } catch (err) {
      console.warn("save_and_open_document failed, using the browser download:", err);
    }
  }
  try {
    downloadInBrowser(fileName, bytes, fromDataUrl);
    showToast(`Document downloaded: ${fileName}`, "success");
  } catch (err) {
    console.error("Browser download fallback failed:", err);
    showToast("Failed to download document.", "error");
  }
}

// The employee row that a signed-in id names by id, e-mail or name (letter case aside).
function findEmployeeForDocuments(employees, signedInId) {
  const wanted = signedInId.toLowerCase();
  return (
    employees.find(
      (row) =>
        String(row.id) === signedInId ||
        String(row.email ?? "").toLowerCase() === wanted ||
        String(row.name ?? "").toLowerCase() === wanted,
    ) || null
  );
}

// Documents may be filed under the employee's row id, e-mail or name.
async function fetchDocumentsByEmployeeKeys(signedInId) {
  try {
    const employees = await supabaseClient.from("employees").select("id, email, name");
    const employee = findEmployeeForDocuments(employees.error ? [] : employees.data || [], signedInId);
    if (!employee) return [];
    const keys = [String(employee.id)];
    if (employee.email) keys.push(employee.email);
    if (employee.name) keys.push(employee.name);
    const { data, error } = await supabaseClient
      .from("employee_documents")
      .select("*")
      .in("employee_id", keys)
      .order("created_at", { ascending: false });
    return !error && data ? data : [];
  } catch (err) {
    console.error("Secondary employee document lookup failed:", err);
    return [];
  }
}

async function fetchEmployeeDocuments(employeeId) {
  if (!supabaseClient || !employeeId) return [];
  const signedInId = String(employeeId);
  const { data, error } = await supabaseClient
    .from("employee_documents")
    .select("*")
    .eq("employee_id", signedInId)
    .order("created_at", { ascending: false });
  if (!error && data && data.length > 0) return data;
  return fetchDocumentsByEmployeeKeys(signedInId);
}

function buildDocumentCard(doc) {
  const category = DOCUMENT_CATEGORIES[doc.category] || OTHER_DOCUMENT_CATEGORY;
  const download = buildElement(
    "button",
    {
      attrs: { title: "Download", type: "button" },
      style:
        "width: 32px; height: 32px; border-radius: 6px; border: 1px solid rgba(59,130,246,0.3); " +
        "background: rgba(59,130,246,0.15); display: flex; align-items: center; justify-content: center; " +
        "cursor: pointer; padding: 0; flex-shrink: 0;",
    },
    [buildIcon("download", 16, "#60a5fa")],
  );
  download.addEventListener("click", () => downloadAgentDocument(doc));
  const text = buildElement("div", { style: "min-width: 0; flex: 1;" }, [
    buildElement("div", {
      className: "card-title",
      text: `${category.icon} ${doc.title || doc.file_name || documentFileName(doc)}`,
      style: "white-space: nowrap; overflow: hidden; text-overflow: ellipsis;",
    }),
    buildElement("div", { className: "card-subtitle", text: `${category.label} • ${doc.file_name || "File"}` }),
  ]);
  return buildElement("div", { className: "card" }, [
    buildElement("div", { className: "card-header", style: "align-items: center; gap: 8px; margin-bottom: 0;" }, [
      text,
      download,
    ]),
  ]);
}

async function fetchAndDisplayDocuments(employeeId) {
  const list = document.getElementById("docs-list");
  if (!list) return;
  list.replaceChildren(buildElement("p", { className: "loading-docs", text: "Syncing with HR Portal..." }));
  try {
    const documents = await fetchEmployeeDocuments(employeeId);
    if (documents.length === 0) {
      list.replaceChildren(buildListMessage("No HR documents uploaded yet."));
      return;
    }
    list.replaceChildren(...documents.map(buildDocumentCard));
  } catch (err) {
    console.error("Failed to load documents:", err);
    list.replaceChildren(buildListFailure("Could not load HR documents."));
  }
}
