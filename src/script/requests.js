// Leave and offline-time requests (lists and dialogs) and the issue report.
import { page } from "./state.js";
import {
  buildElement,
  buildListFailure,
  buildListMessage,
  buildStatusTag,
  byId,
  clearFieldValues,
  fieldValue,
  hideElement,
  isOnlyInitialContent,
  showElement,
} from "./dom.js";
import { showToast } from "./toast.js";
import { sessionTicket } from "./session-guard.js";
import { runOneAtATime } from "./one-at-a-time.js";
import { formatOfflineHours, indiaDate, localTimeOn } from "./rules/dates.js";
import { mergeRowsById, sortNewestFirst } from "./rules/rows.js";
import { employeeNameOrId, insertHrNotification, sendHrNotificationQuietly } from "./backend.js";

// A request is decided "approved" or "rejected"; anything else is still open.
function requestStatusClass(status) {
  if (status === "approved") return "status-done";
  if (status === "rejected") return "status-failed";
  return "status-active";
}

function buildRequestCard(titleText, subtitle, extraLine, status) {
  const left = buildElement("div", {}, [buildElement("div", { className: "card-title", text: titleText }), subtitle, extraLine]);
  return buildElement("div", { className: "card" }, [
    buildElement("div", { className: "card-header" }, [left, buildStatusTag(status, requestStatusClass(status))]),
  ]);
}

// The two request lists as the page loads them, for a newly signed-in employee.
export function resetRequestLists() {
  byId("leave-history-list")?.replaceChildren(
    buildElement("p", { className: "loading-docs", text: "Loading history..." }),
  );
  byId("work-logs-list")?.replaceChildren(buildElement("div", { className: "loading-state", text: "Loading logs..." }));
}

// ---- Leave requests ----

function formatAppliedDate(createdAt) {
  return new Date(createdAt).toLocaleDateString("en-IN", { day: "2-digit", month: "short", year: "numeric" });
}

function buildLeaveCard(request) {
  return buildRequestCard(
    `📅 ${request.start_date} to ${request.end_date}`,
    buildElement("div", {
      className: "card-subtitle",
      text: request.reason ?? "",
      style: "font-size: 13px; margin-top: 4px;",
    }),
    request.created_at
      ? buildElement("div", {
          text: `Applied on ${formatAppliedDate(request.created_at)}`,
          style: "font-size: 11px; margin-top: 4px; color: var(--color-text-secondary);",
        })
      : null,
    request.status,
  );
}

export async function fetchAndDisplayLeaves(employeeId) {
  const list = byId("leave-history-list");
  if (!list) return;
  const current = sessionTicket();
  try {
    if (isOnlyInitialContent(list, "P", "loading-docs", "Loading history...")) {
      list.replaceChildren(buildElement("p", { className: "loading-docs", text: "Syncing Leaves..." }));
    }
    const byEmployeeId = await page.client.from("leave_requests").select("*").eq("employee_id", employeeId);
    if (byEmployeeId.error) throw byEmployeeId.error;
    let byName = { data: [] };
    if (page.employeeName) {
      byName = await page.client.from("leave_requests").select("*").eq("employee_name", page.employeeName);
      if (byName.error) throw byName.error;
    }
    if (!current()) return;
    const requests = sortNewestFirst(mergeRowsById(byEmployeeId.data || [], byName.data || []), -Infinity);
    if (requests.length === 0) {
      list.replaceChildren(buildListMessage('No leave requests found. Click "Request Leave" above to apply.'));
      return;
    }
    list.replaceChildren(...requests.map(buildLeaveCard));
  } catch (err) {
    if (!current()) return;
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

export async function fetchAndDisplayWorkLogs(employeeId) {
  const list = byId("work-logs-list");
  if (!list) return;
  const current = sessionTicket();
  try {
    if (isOnlyInitialContent(list, "DIV", "loading-state", "Loading logs...")) {
      list.replaceChildren(buildElement("p", { className: "loading-docs", text: "Syncing Logs..." }));
    }
    const { data, error } = await page.client
      .from("manual_time_requests")
      .select("*")
      .eq("employee_id", employeeId)
      .order("created_at", { ascending: false });
    if (!current()) return;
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
    if (!current()) return;
    console.error("Failed to load work logs:", err);
    list.replaceChildren(buildListFailure("Could not load work logs."));
  }
}

// ---- Request dialogs and the issue form ----

// The employee who asks, taken as the request is sent: by the time the answer arrives the page may
// have signed out or signed in someone else, and HR must hear the asking employee's name.
function askingEmployee() {
  return { id: page.employeeId, name: page.employeeName, nameOrId: employeeNameOrId() };
}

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
  if (startDate <= indiaDate()) {
    showToast("Leave can only be requested for future dates. You cannot apply for today or past dates.", "error");
    return;
  }
  if (startDate > endDate) {
    showToast("Start date must be before end date.", "error");
    return;
  }
  const button = byId("leave-submit-btn");
  button.disabled = true;
  button.textContent = "Submitting...";
  const employee = askingEmployee();
  try {
    const { error } = await page.client.from("leave_requests").insert({
      employee_id: employee.id,
      employee_name: employee.nameOrId,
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
      `New Leave Request: ${employee.nameOrId}`,
      `${employee.name || "Employee"} has submitted a leave request from ${startDate} to ${endDate}. Reason: ${reason}`,
    );
    showToast("Leave request submitted successfully!", "success");
    hideElement("leave-modal");
    clearFieldValues(LEAVE_FIELDS);
    fetchAndDisplayLeaves(page.employeeId);
  } catch (err) {
    console.error("Error requesting leave:", err);
    showToast((err && err.message) || "Failed to submit leave request.", "error");
  } finally {
    button.disabled = false;
    button.textContent = "Submit Request";
  }
}

// The offline-time and issue buttons stay enabled while their request runs; one submission at a
// time keeps a double click from filing the same request twice.
function submitOfflineTimeRequest() {
  return runOneAtATime("offlineTime", sendOfflineTimeRequest);
}

function submitIssueReport() {
  return runOneAtATime("issueReport", sendIssueReport);
}

async function sendOfflineTimeRequest() {
  const taskName = fieldValue("manual-task-name").trim();
  const startText = fieldValue("manual-start-time");
  const endText = fieldValue("manual-end-time");
  const reason = fieldValue("manual-reason").trim();
  if (!taskName || !startText || !endText || !reason) {
    showToast("Please fill in all fields.", "error");
    return;
  }
  const today = new Date();
  const start = localTimeOn(today, startText);
  const end = localTimeOn(today, endText);
  if (!(end > start)) {
    showToast("End time must be after start time.", "error");
    return;
  }
  const durationSeconds = Math.round((end - start) / 1000);
  if (!page.client) return;
  const employee = askingEmployee();
  try {
    const { error } = await page.client.from("manual_time_requests").insert({
      employee_id: employee.id,
      employee_name: employee.nameOrId,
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
      `Employee ${employee.nameOrId} requested ${formatOfflineHours(durationSeconds)}h manual time for ${taskName}.`,
    );
    showToast("Manual time request submitted!", "success");
    hideElement("manual-time-modal");
    clearFieldValues(OFFLINE_FIELDS);
    fetchAndDisplayWorkLogs(page.employeeId);
  } catch (err) {
    console.error("Error submitting manual time:", err);
    showToast("Failed to submit request.", "error");
  }
}

async function sendIssueReport() {
  const title = fieldValue("issue-title").trim();
  const description = fieldValue("issue-desc").trim();
  if (!title || !description) {
    showToast("Please provide both a title and description.", "error");
    return;
  }
  if (!page.client) return;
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
  const openButton = byId(openButtonId);
  const dialog = byId(dialogId);
  if (!openButton || !dialog) return;
  openButton.addEventListener("click", () => showElement(dialogId));
  byId(cancelButtonId)?.addEventListener("click", () => {
    hideElement(dialogId);
    clearFieldValues(fieldIds);
  });
  byId(submitButtonId)?.addEventListener("click", submit);
}

// Attaches the Report Issue form and the leave and offline-time dialogs (called at start-up).
export function attachRequestHandlers() {
  byId("submit-issue-btn")?.addEventListener("click", submitIssueReport);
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
