// A signed-in portal against the real local backend: seed data, open the page, sign in, read rows back.
import { openPortal } from "../support/page-harness.mjs";

export const TODAY = "2026-03-02";
// 06:00 UTC is 11:30 in India: the same calendar day in both zones.
export const PAGE_TIME = new Date(`${TODAY}T06:00:00.000Z`);
export const PASSWORD = "correct horse";
// The employee most tests sign in as, and a check-in time as the page writes it.
export const ADA = { id: "emp-7", name: "Ada Lovelace", department: "Engineering", email: "ada@example.com" };
export const TIME = /^\d\d:\d\d:\d\d$/;

export function user(email, id) {
  return { email, password: PASSWORD, ...(id ? { id } : {}) };
}

// Opens the portal on `backend` with the page clock at PAGE_TIME (timers stay still until driven).
export async function openOn(backend, options = {}) {
  return openPortal({ backendUrl: backend.url, backendKey: backend.anonKey, clockTime: PAGE_TIME, probe: true, ...options });
}

// Reads and writes rows directly, as the HR side of the backend would (anonymous key).
async function rest(backend, method, table, query, body) {
  const response = await fetch(`${backend.url}/rest/v1/${table}?${new URLSearchParams(query)}`, {
    method,
    headers: {
      apikey: backend.anonKey,
      Authorization: `Bearer ${backend.anonKey}`,
      "Content-Type": "application/json",
      Prefer: "return=representation",
    },
    body: body === undefined ? undefined : JSON.stringify(body),
  });
  const text = await response.text();
  if (!response.ok) throw new Error(`${method} ${table}: ${response.status} ${text}`);
  return text ? JSON.parse(text) : null;
}

export function rowsOf(backend, table) {
  return rest(backend, "GET", table, { select: "*", order: "id.asc" });
}

export function updateRows(backend, table, filter, change) {
  const query = Object.fromEntries(Object.entries(filter).map(([column, value]) => [column, `eq.${value}`]));
  return rest(backend, "PATCH", table, query, change);
}

// The page's own writes (and reads) as the backend logged them, without the test's direct access.
export async function pageRequests(backend, filter = {}) {
  return (await backend.requests(filter)).filter((request) => request.caller !== "anon" || request.path.startsWith("/auth"));
}

export async function signIn(portal, email, { wfh = false, password = PASSWORD } = {}) {
  const { page } = portal;
  await waitUntilInitialised(portal);
  await page.fill("#email", email);
  await page.fill("#password", password);
  if (wfh) await page.check("#wfh-checkbox");
  await page.click("#login-btn");
}

// The page's client exists once get_supabase_config has answered and a macrotask has passed.
export async function waitUntilInitialised(portal) {
  for (let i = 0; !portal.commands().includes("get_supabase_config"); i++) {
    if (i === 6000) throw new Error("the page never asked for the backend settings");
    await new Promise((resolve) => setTimeout(resolve, 10));
  }
  await portal.page.evaluate(() => new Promise((resolve) => queueMicrotask(resolve)));
}

// Resolves once the sign-in has settled: the main screen shows or the error line does.
export async function settled(portal) {
  await portal.page.waitForFunction(
    () =>
      !document.getElementById("success-screen").classList.contains("hidden") ||
      !document.getElementById("error-msg").classList.contains("hidden"),
    null,
    { timeout: 60000 },
  );
}

export async function screenState(page) {
  return page.evaluate(() => {
    const hidden = (id) => document.getElementById(id).classList.contains("hidden");
    const badge = document.getElementById("session-status-badge");
    const dot = badge.querySelector(".status-dot");
    return {
      main: !hidden("success-screen"),
      login: !hidden("login-screen"),
      checkoutButton: !hidden("manual-checkout-btn"),
      badge: badge.textContent,
      badgeStyled: badge.hasAttribute("style") && badge.getAttribute("style") !== "",
      // The dot's ring: what runs on it and the shadow it paints now.
      dotRing: { animations: dot.getAnimations().map((a) => a.animationName), shadow: getComputedStyle(dot).boxShadow },
      user: document.getElementById("connected-user-text").textContent,
      initial: document.getElementById("avatar-initial").textContent,
      error: hidden("error-msg") ? null : document.getElementById("error-msg").textContent,
      loginButton: document.getElementById("login-btn").textContent.trim(),
      loginDisabled: document.getElementById("login-btn").disabled,
      saved: localStorage.getItem("savedEmployeeId"),
    };
  });
}

// Tracking commands the page sent, without the start-up query.
export function trackingCommands(portal) {
  return portal
    .bridgeCalls()
    .filter((call) => call.command !== "get_supabase_config")
    .map((call) => (call.args && Object.keys(call.args).length ? [call.command, call.args] : [call.command]));
}

// Attendance rows as the page cares about them, oldest first.
export function attendanceOf(rows, employeeId) {
  return rows
    .filter((row) => row.employee_id === employeeId)
    .map(({ date, status, check_in, check_out }) => ({ date, status, check_in, check_out }));
}
