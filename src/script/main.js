// Tavrin Agent portal page: wires the markup to the session, the lists and the dialogs.
import { page } from "./state.js";
import { byId } from "./dom.js";
import { hasAgentBridge, launch } from "./agent.js";
import { showToast } from "./toast.js";
import { handleTabClick } from "./tabs.js";
import { handleHide, handleLogin, handleManualCheckout, handleSignOut, init, restoreSession } from "./session.js";
import { fetchAndDisplayAlerts } from "./alerts.js";
import { fetchAndDisplayDocuments, reportBrowserDownloads } from "./documents.js";
import { attachRequestHandlers, fetchAndDisplayWorkLogs } from "./requests.js";
import { clearAssignmentsHistory, fetchAndDisplayProjects } from "./tasks.js";

// Without the agent's bridge the page can neither sign in nor track: stop before any handler is attached.
if (!hasAgentBridge()) {
  throw new Error("Tavrin Agent bridge is not available; the portal cannot start.");
}

window.showToast = showToast;
window.handleTabClick = handleTabClick;

// Refresh buttons act only for a signed-in employee.
function whenSignedIn(loader) {
  return () => {
    if (page.employeeId) launch(loader, page.employeeId);
  };
}

byId("manual-checkout-btn")?.addEventListener("click", handleManualCheckout);
reportBrowserDownloads();

document.addEventListener("DOMContentLoaded", () => {
  page.started = init().then(restoreSession);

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
