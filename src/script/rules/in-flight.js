// A guard for a poll check that must not run twice at once, but that one request which never
// settles cannot block for the rest of the session: a claim older than `limitMs` counts as lost.
// Each claim is an object of its own, so a call can tell whether it still holds the slot even when
// a later claim was made at the same clock time.

// A claim still held after this long is taken as lost, so the slot can be claimed again.
export const IN_FLIGHT_LIMIT_MS = 60000;

// Answers the new claim, or null while an earlier one holds the slot.
export function claimSlot(slots, name, now, limitMs) {
  const held = slots[name];
  if (held && now - held.since < limitMs) return null;
  const claim = { since: now };
  slots[name] = claim;
  return claim;
}

// Whether `claim` still holds the slot: not given up as lost and taken over, and not cleared.
export function holdsSlot(slots, name, claim) {
  return slots[name] === claim;
}

// Frees the slot, unless a later claim took it over after this one was given up as lost.
export function releaseSlot(slots, name, claim) {
  if (holdsSlot(slots, name, claim)) slots[name] = null;
}
