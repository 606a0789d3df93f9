// The session badge in the header: active (green, pulsing) while the agent tracks, grey otherwise.
import { byId } from "./dom.js";

export function setSessionBadge(tracked) {
  const badge = byId("session-status-badge");
  if (!badge) return;
  const dot = document.createElement("span");
  dot.className = "status-dot";
  if (tracked) {
    badge.removeAttribute("style");
  } else {
    dot.style.background = "#94a3b8";
    dot.style.boxShadow = "none";
    // The running pulse would paint its ring over the inline shadow.
    dot.style.animation = "none";
    badge.style.color = "#94a3b8";
    badge.style.background = "rgba(148, 163, 184, 0.1)";
    badge.style.border = "1px solid rgba(148, 163, 184, 0.2)";
  }
  badge.replaceChildren(dot, document.createTextNode(tracked ? " Active Session" : " Untracked Session"));
}
