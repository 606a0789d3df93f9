// The page's one shared state: the signed-in session and what the lists remember between polls.
// Lives in memory only; a reload of the page forgets it.
export const page = {
  // The session (sign-in, attendance, tracking decision, poll).
  client: null,
  employeeId: null,
  employeeName: null,
  employeeDept: null,
  trackingEnabled: true,
  shiftDate: null,
  pollTimer: null,
  // Start-up: the backend client, then the restore of a remembered session.
  started: null,
  // Whether the restore under way has told the agent to track the remembered employee.
  restoreStartedTracking: false,
  // Raised at every sign-in and sign-out; answers taken under an older value are dropped.
  sessionGeneration: 0,

  // Broadcasts and the overtime warning.
  lastBroadcastCheck: new Date().toISOString(),
  lastOvertimeWarningDate: null,

  // Tasks: ids seen by the last applied fetch, the list as last drawn, and its countdown timers.
  tasks: {
    ownerId: null,
    knownIds: new Set(),
    lastJson: "",
    visible: [],
    timers: new Map(),
    nextFetch: 0,
    appliedFetch: 0,
  },

  // The check-out stamp of the day under way (a promise), or null: Sign Out and Check Out stamp in turn.
  dayStamp: null,

  // Poll checks and button actions that must not overlap themselves (the claim that holds each,
  // or null when idle; rules/in-flight.js).
  inFlight: { broadcasts: null, leave: null, signOut: null, offlineTime: null, issueReport: null },
};
