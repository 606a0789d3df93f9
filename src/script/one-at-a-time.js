// Buttons whose action writes rows run one action at a time: a second click (a double click, an
// impatient user) while the first run is still under way does nothing, so the same row is never
// written twice. The claim is a slot of the page's in-flight guard, which a new session clears.
import { page } from "./state.js";
import { claimSlot, releaseSlot } from "./rules/in-flight.js";

// A run still waiting after this long is taken as lost, so the button works again.
const LOST_AFTER_MS = 60000;

// Runs `action` unless a run under `name` is still under way; resolves when it has ended.
export async function runOneAtATime(name, action) {
  const claimedAt = Date.now();
  if (!claimSlot(page.inFlight, name, claimedAt, LOST_AFTER_MS)) return;
  try {
    await action();
  } finally {
    releaseSlot(page.inFlight, name, claimedAt);
  }
}
