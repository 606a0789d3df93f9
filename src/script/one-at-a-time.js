// Buttons whose action writes rows run one action at a time: a second click (a double click, an
// impatient user) while the first run is still under way does nothing, so the same row is never
// written twice. The claim is a slot of the page's in-flight guard, which a new session clears.
import { page } from "./state.js";
import { IN_FLIGHT_LIMIT_MS, claimSlot, releaseSlot } from "./rules/in-flight.js";

// Runs `action` unless a run under `name` is still under way; resolves when it has ended.
export async function runOneAtATime(name, action) {
  // A run still waiting after the limit is taken as lost, so the button works again.
  const claim = claimSlot(page.inFlight, name, Date.now(), IN_FLIGHT_LIMIT_MS);
  if (!claim) return;
  try {
    await action();
  } finally {
    releaseSlot(page.inFlight, name, claim);
  }
}
