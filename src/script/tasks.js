// The Tasks tab: the employee's tasks with countdowns, new-task notices and the task actions.
import { page } from "./state.js";
import { buildElement, buildIcon, buildListMessage, buildStatusTag, byId } from "./dom.js";
import { invokeAgent } from "./agent.js";
import { showToast } from "./toast.js";
import { sessionTicket } from "./session-guard.js";
import { runOneAtATime } from "./one-at-a-time.js";
import { formatRemainingTime, parseDeadline } from "./rules/dates.js";
import { keptClearedIds, mergeRowsById, sortNewestFirst, takeNewTaskNotice, withTeamFields } from "./rules/rows.js";
import { inFilterList, parseStoredArray } from "./rules/text.js";
import { employeeNameOrId, sendHrNotificationQuietly } from "./backend.js";

const PROJECTS_ERROR_TEXT = "Could not load tasks.";
const DAY_MS = 24 * 3600 * 1000;

function isHistoryTask(task) {
  return !!task && task.status === "done";
}

function taskStatusClass(status) {
  if (status === "done") return "status-done";
  if (status === "failed") return "status-failed";
  return "status-active";
}

function readClearedProjectHistory() {
  return parseStoredArray(localStorage.getItem("clearedProjectHistory")).map(String);
}

function storeClearedProjectHistory(ids) {
  localStorage.setItem("clearedProjectHistory", JSON.stringify(ids));
}

function stopProjectTimers() {
  for (const timer of page.tasks.timers.values()) clearInterval(timer);
  page.tasks.timers.clear();
}

// Forgets every task of the previous employee: no notice for tasks that are new only to this
// page and no card left over.
export function forgetTasks(ownerId) {
  const tasks = page.tasks;
  stopProjectTimers();
  tasks.ownerId = ownerId;
  tasks.knownIds.clear();
  tasks.lastJson = "";
  tasks.visible = [];
  byId("projects-list")?.replaceChildren(buildListMessage("Syncing tasks..."));
  const clearButton = byId("clear-assignments-history-btn");
  if (clearButton) clearButton.style.display = "none";
}

async function addTeamMembers(tasks) {
  if (tasks.length === 0) return tasks;
  const names = [...new Set(tasks.map((task) => task.name).filter((name) => name))];
  if (names.length === 0) return withTeamFields(tasks, []);
  try {
    const { data, error } = await page.client
      .from("projects")
      .select("name, employee_name")
      .filter("name", "in", inFilterList(names));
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

// The employee's tasks, newest first; a query the backend refuses is thrown, never read as "no tasks".
async function fetchEmployeeTasks(employeeId) {
  if (!page.client || !employeeId) return [];
  const byEmployeeId = await page.client.from("projects").select("*").eq("employee_id", String(employeeId));
  if (byEmployeeId.error) throw byEmployeeId.error;
  let byName = { data: [] };
  if (page.employeeName) {
    byName = await page.client.from("projects").select("*").eq("employee_name", page.employeeName);
    if (byName.error) throw byName.error;
  }
  const merged = mergeRowsById(byEmployeeId.data || [], byName.data || [], true);
  return addTeamMembers(sortNewestFirst(merged, 0));
}

function announceNewTask(task) {
  showToast(`📌 New Task Assigned: ${task.name || ""}`, "info");
  invokeAgent("show_notification", {
    title: "New Task Assigned",
    body: `You have been assigned: "${task.name || "New Project"}"`,
  }).catch((err) => console.error("Notification invoke failed:", err));
}

// Drops reopened ("active") tasks from the cleared history and returns the visible tasks.
function applyClearedHistory(tasks) {
  const stored = readClearedProjectHistory();
  const kept = keptClearedIds(stored, tasks);
  if (kept.length !== stored.length) storeClearedProjectHistory(kept);
  const cleared = new Set(kept);
  return tasks.filter((task) => !(isHistoryTask(task) && cleared.has(String(task.id))));
}

function showProjectsMessage(list, text, className = "loading-state", style) {
  stopProjectTimers();
  list.replaceChildren(buildListMessage(text, className, style));
}

export async function fetchAndDisplayProjects(employeeId) {
  const list = byId("projects-list");
  if (!list) return;
  const tasksState = page.tasks;
  const fetchNumber = ++tasksState.nextFetch;
  const current = sessionTicket();
  // An answer older than one already applied would repeat notices and draw a stale list.
  const outdated = () => !current() || fetchNumber <= tasksState.appliedFetch;
  try {
    const tasks = await fetchEmployeeTasks(employeeId);
    if (outdated()) return;
    tasksState.appliedFetch = fetchNumber;
    // From here on nothing waits, so overlapping fetches never interleave their rendering.
    const notice = takeNewTaskNotice(tasksState.knownIds, tasks);
    if (notice) announceNewTask(notice);
    const visible = applyClearedHistory(tasks);
    tasksState.visible = visible;
    const clearButton = byId("clear-assignments-history-btn");
    if (clearButton) clearButton.style.display = visible.some(isHistoryTask) ? "inline-block" : "none";

    if (visible.length === 0) {
      if (tasksState.lastJson !== "[]") {
        showProjectsMessage(list, "No active tasks assigned.");
        tasksState.lastJson = "[]";
      }
      return;
    }
    const json = JSON.stringify(visible);
    const showsError = list.textContent.trim() === PROJECTS_ERROR_TEXT;
    if (json === tasksState.lastJson && !showsError) return;
    tasksState.lastJson = json;
    stopProjectTimers();
    list.replaceChildren(...visible.map(buildTaskCard));
  } catch (err) {
    if (outdated()) return;
    tasksState.appliedFetch = fetchNumber;
    console.error("Failed to load projects:", err);
    tasksState.lastJson = ""; // the next fetch renders again
    showProjectsMessage(list, PROJECTS_ERROR_TEXT, "small loading-docs", "color: #EF4444;");
  }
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

const FIXED_COUNTDOWNS = {
  done: { text: "✓ Task Completed", style: "color: #10b981;" },
  in_review: { text: "⏳ Submission Under Review" },
  failed: { text: "✕ Deadline Missed", urgent: true },
};

function startCountdown(box, task, deadline) {
  const timers = page.tasks.timers;
  const update = () => {
    const remaining = deadline.getTime() - Date.now();
    if (remaining <= 0) {
      box.textContent = "Deadline Passed";
      box.classList.add("countdown-urgent");
      const timer = timers.get(task.id);
      if (timer !== undefined) clearInterval(timer);
      timers.delete(task.id);
      return false;
    }
    box.textContent = formatRemainingTime(remaining);
    box.classList.toggle("countdown-urgent", remaining < DAY_MS);
    return true;
  };
  if (update()) timers.set(task.id, setInterval(update, 1000));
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

// A task's action runs once at a time: a second click (a double click) while it is under way does
// nothing, so it never meets the change of the first run and reports a failure beside its success.
function runTaskAction(action, id, run) {
  return runOneAtATime(`${action}:${id}`, () => run(id));
}

function buildTaskActions(task) {
  const id = String(task.id);
  if (task.status === "active") {
    return buildElement("div", { className: "card-actions" }, [
      buildActionButton("Done", "btn-success", "check", "", () => runTaskAction("done", id, markProjectDone)),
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
      () => runTaskAction("retract", id, retractProjectSubmission),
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
  page.tasks.lastJson = "";
  showToast("Completed assignment cleared.", "info");
  if (page.employeeId) fetchAndDisplayProjects(page.employeeId);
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
    {
      className: "task-deadline-badge",
      style: "display: flex; align-items: center; gap: 4px; font-size: 12px; margin-bottom: 8px;",
    },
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

export async function clearAssignmentsHistory() {
  const ids = readClearedProjectHistory();
  for (const task of page.tasks.visible) {
    const id = String(task.id);
    if (isHistoryTask(task) && !ids.includes(id)) ids.push(id);
  }
  storeClearedProjectHistory(ids);
  page.tasks.lastJson = "";
  showToast("Completed assignments cleared.", "success");
  if (page.employeeId) fetchAndDisplayProjects(page.employeeId);
}

// A task changed as an employee acted on it: an update that changed no row is refused, since the
// task was deleted or HR decided on it after the card was drawn.
function requireChangedRow(update, id) {
  if (update.error) throw update.error;
  if (changedNoRow(update)) throw new Error(`Task ${id} was not changed`);
}

// An update asked to list the rows it changed (`.select()`) that lists none.
function changedNoRow(update) {
  return !Array.isArray(update.data) || update.data.length === 0;
}

// Moves one of the employee's tasks from one status to another: only a task still in `from` and
// still the employee's (by id, else by name, as the list finds it) changes, and the answer lists
// the changed rows, so a task HR decided on or reassigned meanwhile is left as HR left it.
async function moveTaskStatus(id, from, to) {
  const move = (ownerColumn, owner) =>
    page.client.from("projects").update({ status: to }).eq("id", id).eq("status", from).eq(ownerColumn, owner).select("id");
  const byEmployeeId = await move("employee_id", String(page.employeeId));
  if (byEmployeeId.error || !changedNoRow(byEmployeeId) || !page.employeeName) return byEmployeeId;
  return move("employee_name", page.employeeName);
}

async function markProjectDone(id) {
  if (!page.client) return;
  const current = sessionTicket();
  const employee = employeeNameOrId();
  try {
    requireChangedRow(await moveTaskStatus(id, "active", "in_review"), id);
    let name = id;
    try {
      const read = await page.client.from("projects").select("name").eq("id", id).single();
      if (!read.error && read.data && read.data.name) name = read.data.name;
    } catch (err) {
      console.warn("Could not read the task name:", err);
    }
    await sendHrNotificationQuietly("success", "Project Completed", `Employee ${employee} marked project "${name}" as done.`);
    if (!current()) return;
    showToast("Task submitted for review!", "success");
    fetchAndDisplayProjects(page.employeeId);
  } catch (err) {
    console.error("Error marking done", err);
    if (current()) showToast("Failed to mark task as done.", "error");
  }
}

const RETRACT_REFUSALS = {
  done: "This submission has already been approved by the admin and cannot be retracted.",
  failed: "This project has been marked as failed by the admin. Request an extension instead.",
};

function refuseRetraction(status) {
  showToast(RETRACT_REFUSALS[status] || `Retraction is not available — current status is "${status}".`, "error");
  fetchAndDisplayProjects(page.employeeId);
}

async function retractProjectSubmission(id) {
  if (!page.client) return;
  const confirmed = window.confirm(
    "Retract your submission? The task will return to Active status so you can make changes and re-submit.",
  );
  if (!confirmed) return;
  const current = sessionTicket();
  const employee = employeeNameOrId();
  try {
    const { data, error } = await page.client.from("projects").select("status, name").eq("id", id).maybeSingle();
    if (error) throw error;
    if (!data) throw new Error(`Task ${id} not found`);
    if (!current()) return;
    if (data.status !== "in_review") {
      refuseRetraction(data.status);
      return;
    }
    // Only a task still under review goes back: HR may have decided since it was read.
    const update = await moveTaskStatus(id, "in_review", "active");
    if (update.error) throw update.error;
    if (changedNoRow(update)) {
      const now = await page.client.from("projects").select("status").eq("id", id).maybeSingle();
      if (current()) refuseRetraction(now.data ? now.data.status : "unknown");
      return;
    }
    await sendHrNotificationQuietly(
      "info",
      "Submission Retracted",
      `Employee ${employee} retracted their submission for "${data.name ?? id}" and will re-submit.`,
    );
    if (!current()) return;
    showToast("Submission retracted. Task is active again.", "info");
    fetchAndDisplayProjects(page.employeeId);
  } catch (err) {
    console.error("Error retracting submission:", err);
    if (current()) showToast("Failed to retract submission.", "error");
  }
}

// Handlers of the extension dialog's current opening; each opening submits at most once.
let detachExtensionDialog = null;

function requestProjectExtension(id) {
  const dialog = byId("extension-modal");
  const reasonField = byId("ext-reason");
  const dateField = byId("ext-date");
  if (!dialog || !reasonField || !dateField) return;
  if (detachExtensionDialog) detachExtensionDialog();

  reasonField.value = "";
  dateField.value = "";
  dialog.classList.remove("hidden");
  reasonField.focus();

  const submitButton = byId("ext-submit-btn");
  const cancelButton = byId("ext-cancel-btn");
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
    runTaskAction("extension", id, (taskId) => sendExtensionRequest(taskId, reason, requestedDeadline));
  };
  const detach = () => {
    submitButton?.removeEventListener("click", onSubmit);
    cancelButton?.removeEventListener("click", onCancel);
    if (detachExtensionDialog === detach) detachExtensionDialog = null;
  };
  submitButton?.addEventListener("click", onSubmit);
  cancelButton?.addEventListener("click", onCancel);
  detachExtensionDialog = detach;
}

async function sendExtensionRequest(id, reason, requestedDeadline) {
  if (!page.client) return;
  const current = sessionTicket();
  const employee = employeeNameOrId();
  try {
    const { data: task, error } = await page.client.from("projects").select("*").eq("id", id).maybeSingle();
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
    const update = await page.client
      .from("projects")
      .update({ extension_requests: extensionRequests })
      .eq("id", id)
      .select("id");
    requireChangedRow(update, id);
    await sendHrNotificationQuietly(
      "info",
      "Extension Requested",
      `Employee ${employee} requested an extension for project "${task.name}".`,
    );
    if (!current()) return;
    showToast("Extension request sent.", "success");
    fetchAndDisplayProjects(page.employeeId);
  } catch (err) {
    console.error("Error requesting extension", err);
    if (current()) showToast("Failed to request extension.", "error");
  }
}
