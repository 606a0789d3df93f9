// Tavrin Agent portal page.

// ==== Session: sign-in, attendance, tracking decision, poll, sign-out ====
// (page state, showToast, handleTabClick, init, restore, handleLogin, check-in, check-out)

let supabaseClient = null;
let currentEmployeeId = null;
let currentEmployeeName = null;
let currentEmployeeDept = null;
let dataPollInterval = null;
let isTrackingEnabled = true;
let currentShiftDate = null;
let lastBroadcastCheck = new Date().toISOString();
let lastOvertimeWarningDate = null;
const knownProjectIds = new Set();

// ==== Lists and checks of the main screen ====
// Alerts and broadcasts, leave / offline time / issue reports, tasks, documents.

async function fetchAndDisplayProjects(employeeId) {}
async function clearAssignmentsHistory() {}
async function fetchAndDisplayLeaves(employeeId) {}
async function fetchAndDisplayWorkLogs(employeeId) {}
async function fetchAndDisplayDocuments(employeeId) {}
async function fetchAndDisplayAlerts(employeeId) {}
async function checkBroadcasts(employeeId) {}
async function checkAdminForcedCheckout(employeeId) {}
async function checkAndHandleLeaveStatus(employeeId) {}
// Attaches the Report Issue form and the leave and offline-time dialogs (called at start-up).
function attachRequestHandlers() {}
