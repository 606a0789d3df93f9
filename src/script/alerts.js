// HR broadcasts, the Alerts list, leave approved mid-session and the overtime warning.
import { page } from "./state.js";
import { buildElement, buildIcon, byId, hideElement, showElement } from "./dom.js";
import { invokeAgent } from "./agent.js";
import { showToast } from "./toast.js";
import { addressedBroadcast } from "./rules/broadcasts.js";
import { evaluateShiftEnd, secondsSinceLocalMidnight } from "./rules/dates.js";
import { parseStoredArray } from "./rules/text.js";
import { IN_FLIGHT_LIMIT_MS, claimSlot, holdsSlot, releaseSlot } from "./rules/in-flight.js";
import { leaveToday } from "./backend.js";
import { setSessionBadge } from "./session-badge.js";
import { sessionTicket } from "./session-guard.js";
import { fetchAndDisplayProjects } from "./tasks.js";

function signedInEmployee() {
  return { id: page.employeeId, name: page.employeeName, dept: page.employeeDept };
}

// ---- Broadcasts ----

// Overlapping poll calls would announce a broadcast twice; a call waits out the previous one by skipping.
export async function checkBroadcasts(employeeId) {
  if (!page.client || !employeeId) return;
  const claim = claimSlot(page.inFlight, "broadcasts", Date.now(), IN_FLIGHT_LIMIT_MS);
  if (!claim) return;
  try {
    const { data, error } = await page.client
      .from("notifications")
      .select("*")
      .eq("type", "info")
      .like("title", "[broadcast:%")
      .gt("created_at", page.lastBroadcastCheck)
      .order("created_at", { ascending: true });
    // An answer that no longer holds its slot acts in nothing: a check given up as lost must not
    // announce again what a later one did, and a new session clears the slots, so an answer for
    // the previous employee is dropped too.
    if (!holdsSlot(page.inFlight, "broadcasts", claim)) return;
    if (error) {
      console.error("Failed to check broadcasts", error);
      return;
    }
    const rows = data || [];
    if (rows.length > 0 && rows[rows.length - 1].created_at) {
      page.lastBroadcastCheck = rows[rows.length - 1].created_at;
    }
    for (const row of rows) {
      const broadcast = addressedBroadcast(row, signedInEmployee());
      if (broadcast) announceBroadcast(broadcast.displayTitle, row.message ?? "");
    }
  } catch (err) {
    console.error("Failed to check broadcasts", err);
  } finally {
    releaseSlot(page.inFlight, "broadcasts", claim);
  }
}

function announceBroadcast(displayTitle, message) {
  showToast(`🔔 ${displayTitle}: ${message}`, "info");
  showElement("alerts-badge");
  console.log("Broadcast received:", displayTitle);
  invokeAgent("show_notification", { title: displayTitle, body: message }).catch((err) =>
    console.error("Notification invoke failed:", err),
  );
  if (/Project|Submission|Extension/.test(displayTitle) && page.employeeId) {
    fetchAndDisplayProjects(page.employeeId);
  }
}

// ---- The Alerts list ----

function readHiddenAlerts() {
  return parseStoredArray(localStorage.getItem("hiddenAlerts"));
}

function storeHiddenAlerts(ids) {
  localStorage.setItem("hiddenAlerts", JSON.stringify(ids));
}

function dismissAlert(alertId) {
  const hidden = readHiddenAlerts();
  if (!hidden.some((entry) => String(entry) === String(alertId))) hidden.push(String(alertId));
  storeHiddenAlerts(hidden);
  fetchAndDisplayAlerts(page.employeeId);
}

function dismissAllAlerts(listedIds) {
  storeHiddenAlerts([...readHiddenAlerts(), ...listedIds]);
  fetchAndDisplayAlerts(page.employeeId);
}

function showNoAlerts(list) {
  list.replaceChildren(buildElement("p", { className: "empty-msg", text: "No alerts found." }));
  hideElement("alerts-badge");
}

// The Alerts list as the page loads it, for a newly signed-in employee.
export function resetAlertsList() {
  byId("notifications-list")?.replaceChildren(
    buildElement("p", { className: "empty-msg", text: "No notifications found." }),
  );
  hideElement("alerts-badge");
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

export async function fetchAndDisplayAlerts(employeeId) {
  if (!page.client || !employeeId) return;
  const current = sessionTicket();
  try {
    const { data, error } = await page.client
      .from("notifications")
      .select("*")
      .like("title", "[broadcast:%")
      .order("created_at", { ascending: false })
      .limit(30);
    if (!current()) return;
    if (error) {
      console.error("Failed to fetch alerts", error);
      return;
    }
    const list = byId("notifications-list");
    if (!list) return;
    const hidden = new Set(readHiddenAlerts().map(String));
    const employee = signedInEmployee();
    const shown = (data || [])
      .filter((row) => !hidden.has(String(row.id)))
      .map((row) => addressedBroadcast(row, employee))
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

export async function checkAndHandleLeaveStatus(employeeId) {
  if (!page.client || !employeeId || !page.trackingEnabled) return;
  const claim = claimSlot(page.inFlight, "leave", Date.now(), IN_FLIGHT_LIMIT_MS);
  if (!claim) return;
  const current = sessionTicket();
  try {
    const onLeave = (await leaveToday(employeeId)) !== null;
    // Another path may have stopped tracking while the lookups ran.
    if (!current() || !onLeave || !page.trackingEnabled) return;
    console.log("Leave approved mid-session. Stopping monitor...");
    page.trackingEnabled = false;
    try {
      await invokeAgent("pause_monitoring");
    } catch (err) {
      console.error("pause_monitoring failed:", err);
    }
    hideElement("manual-checkout-btn");
    setSessionBadge(false);
    showToast("Your leave has been approved. Activity tracking has been stopped.", "info");
  } catch (err) {
    console.error("Failed to check live leave status:", err);
  } finally {
    releaseSlot(page.inFlight, "leave", claim);
  }
}

// ---- Overtime warning ----

export async function checkAdminForcedCheckout(employeeId) {
  if (!page.client || !employeeId) return;
  const current = sessionTicket();
  try {
    const nowSeconds = secondsSinceLocalMidnight(new Date());
    const { data, error } = await page.client
      .from("employees")
      .select("expected_shift_start, expected_shift_end")
      .eq("id", employeeId)
      .maybeSingle();
    if (error || !data || !current()) return;
    const { ended } = evaluateShiftEnd(data.expected_shift_start, data.expected_shift_end, nowSeconds);
    if (page.shiftDate && page.shiftDate !== page.lastOvertimeWarningDate) {
      window.hasShownOvertimeWarning = false;
      page.lastOvertimeWarningDate = page.shiftDate;
    }
    if (ended && !window.hasShownOvertimeWarning) {
      showToast("Your standard shift has ended. Additional time is being tracked as overtime.", "info");
      window.hasShownOvertimeWarning = true;
      page.lastOvertimeWarningDate = page.shiftDate;
    }
  } catch (err) {
    console.error("Could not check forced checkout status", err);
  }
}
