// A guard for a poll check that must not run twice at once, but that one request which never
// settles cannot block for the rest of the session: a claim older than `limitMs` counts as lost.

export function claimSlot(slots, name, now, limitMs) {
  const started = slots[name];
  if (started !== null && started !== undefined && now - started < limitMs) return false;
  slots[name] = now;
  return true;
}

// Frees the slot, unless a later claim took it over after this one was given up as lost.
export function releaseSlot(slots, name, claimedAt) {
  if (slots[name] === claimedAt) slots[name] = null;
}
