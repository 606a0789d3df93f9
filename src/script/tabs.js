// The tab bar: shows the chosen panel and refreshes its list.
import { page } from "./state.js";
import { byId } from "./dom.js";
import { launch } from "./agent.js";
import { fetchAndDisplayAlerts } from "./alerts.js";
import { fetchAndDisplayDocuments } from "./documents.js";
import { fetchAndDisplayLeaves, fetchAndDisplayWorkLogs } from "./requests.js";
import { fetchAndDisplayProjects } from "./tasks.js";

// Refresh of each tab's content when it is chosen; Report Issue and System have nothing to load.
const TAB_LOADERS = {
  "tab-tasks": fetchAndDisplayProjects,
  "tab-leave": fetchAndDisplayLeaves,
  "tab-docs": fetchAndDisplayDocuments,
  "tab-logs": fetchAndDisplayWorkLogs,
  "tab-notifications": fetchAndDisplayAlerts,
};

export function handleTabClick(event) {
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
  if (page.employeeId && loader) launch(loader, page.employeeId);
}
