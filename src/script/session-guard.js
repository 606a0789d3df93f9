// Answers that arrive after a wait act only in the session that asked for them: a sign-out or a
// sign-in starts a new session generation, and an answer taken under an older one is dropped, so
// nothing of the previous employee (a list, a toast, a pause of tracking) reaches the next one.
import { page } from "./state.js";

// A new session: answers still on their way no longer act, and poll checks still in flight for the
// previous employee no longer hold back the new session's own.
export function startSessionGeneration() {
  page.sessionGeneration += 1;
  for (const name of Object.keys(page.inFlight)) page.inFlight[name] = null;
}

// Taken when a request starts; the returned function tells whether its answer may still act.
export function sessionTicket() {
  const generation = page.sessionGeneration;
  return () => page.sessionGeneration === generation;
}

// A sign-in begins a session of its own as it is submitted, so a restore of the remembered
// employee still under way stops at its next step; answers the sign-in's own ticket.
export function beginSession() {
  startSessionGeneration();
  return sessionTicket();
}
