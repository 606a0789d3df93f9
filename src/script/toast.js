// Toasts: the page's one way to tell the user something.
import { byId } from "./dom.js";

const TOAST_LIFETIME_MS = 3000;

export function showToast(message, type = "info") {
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
