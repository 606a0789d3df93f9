// The session in the real agent's WebKitGTK window: a sign-in typed while the start-up restore of the
// remembered employee waits for a slow backend, and a double click on "Sign Out & Disconnect".
// Runs inside xvfb-run and dbus-run-session (see CMakeLists.txt); starts openbox itself.
import { test, before, after } from "node:test";
import assert from "node:assert/strict";
import { readFileSync } from "node:fs";
import path from "node:path";
import { AGENT, ARTIFACTS, startWindowDesktop, stopWindowDesktop } from "./window-fixture.mjs";
import {
  Programs,
  clickAt,
  looksRendered,
  pause,
  run,
  screenshot as pictureOf,
  startAgentIn,
  typeInto,
  typeSignIn,
  until,
  windowOf,
} from "../support/x-desktop.mjs";


const ADA = { id: "EMP801", name: "Ada Remembered", email: "ada.window@tavrin.example", password: "ada-window-password" };
const BOB = { id: "EMP802", name: "Bob Signing In", email: "bob.window@tavrin.example", password: "bob-window-password" };
// Of a department that is not tracked: her main screen offers the header's Check Out.
const CAROL = { id: "EMP803", name: "Carol Untracked", email: "carol.window@tavrin.example", password: "carol-window-password" };
const SEED = {
  users: [ADA, BOB, CAROL].map(({ email, password }) => ({ email, password })),
  tables: {
    employees: [
      ...[ADA, BOB].map(({ id, name, email }) => ({ id, name, email, department: "QA" })),
      { id: CAROL.id, name: CAROL.name, email: CAROL.email, department: "Field" },
    ],
    department_settings: [
      { department_name: "QA", is_tracking_enabled: true },
      { department_name: "Field", is_tracking_enabled: false },
    ],
    projects: [ADA, BOB, CAROL].map(({ id, name }) => ({ employee_id: id, employee_name: name, name: `${name}'s task`, status: "active" })),
  },
};
// Long enough for Bob's sign-in to be typed and sent while the restore waits, on a loaded machine
// too; his password check then waits longer still, so the restore goes on while he signs in.
const SLOW_READ_MS = 15000;
const SLOW_PASSWORD_CHECK_MS = 30000;

// Where the page's controls sit in the fixed 660 × 560 window.
const EMAIL_FIELD = [330, 273];
const SYSTEM_TAB = [342, 172];
const SIGN_OUT_BUTTON = [330, 381];
const CHECK_OUT_BUTTON = [430, 71]; // in the header, shown in an untracked session
const REPORT_TAB = [296, 172];
// On the Report Issue tab, whose panel is taller than the window and so starts at the window's top.
const ISSUE_TITLE = [330, 339];
const ISSUE_DESCRIPTION = [330, 410]; // near its top edge, where the focus shows
const SUBMIT_REPORT = [436, 524];

const indiaDate = (offsetDays = 0) =>
  new Date(Date.now() + offsetDays * 86400000).toLocaleDateString("en-CA", { timeZone: "Asia/Kolkata" });

const programs = new Programs();
let backend;
let agentHome;
let agent;
let agentWindow = null;

const screenshot = (name) => pictureOf(agentWindow, ARTIFACTS, name);

function savedEmployeeId() {
  try {
    return JSON.parse(readFileSync(path.join(agentHome, "config.json"), "utf8")).employee_id;
  } catch {
    return null;
  }
}

async function pendingFaults() {
  const response = await fetch(`${backend.controlUrl}/faults`, { headers: { Connection: "close" } });
  return response.json();
}

// Moves the employee's attendance of today to yesterday, as HR could: today then has no row.
async function moveTodaysAttendanceAway(employeeId) {
  const query = new URLSearchParams({ employee_id: `eq.${employeeId}`, date: `eq.${indiaDate()}` });
  const response = await fetch(`${backend.url}/rest/v1/attendance_records?${query}`, {
    method: "PATCH",
    headers: {
      Connection: "close",
      apikey: backend.anonKey,
      Authorization: `Bearer ${backend.anonKey}`,
      "Content-Type": "application/json",
    },
    body: JSON.stringify({ date: indiaDate(-1) }),
  });
  assert.ok(response.ok, `moving the row: ${response.status}`);
}

const rowsOf = (employeeId) => backend.rows("attendance_records", { employee_id: `eq.${employeeId}`, order: "id.asc" });

async function startTheAgent() {
  agentWindow = await until("the agent's window", () => windowOf(agent.pid, "^Tavrin Agent$"), 30000);
  await until("the login screen", () => looksRendered(screenshot("session-login.png")), 90000);
}

before(async () => {
  ({ backend, agent, home: agentHome } = await startWindowDesktop(programs, SEED, "tavrin-session-window-"));
});

after(() => stopWindowDesktop(programs, { backend, home: agentHome }));

async function reportFailure(run) {
  try {
    await run();
  } catch (error) {
    if (agentWindow) screenshot("session-failure.png");
    console.log(`agent output:\n${agent?.output.slice(-4000) ?? ""}`);
    throw error;
  }
}

test("in the real window: a sign-in while the restore waits decides alone what is shown and tracked", { timeout: 400000 }, () =>
  reportFailure(async () => {
    await startTheAgent();
    await typeSignIn(agentWindow, EMAIL_FIELD, ADA.email, ADA.password);
    await until("Ada tracked", () => savedEmployeeId() === ADA.id, 30000);
    const adasDay = await until("Ada's attendance", async () => ((await rowsOf(ADA.id)).length ? rowsOf(ADA.id) : null), 30000);
    // The page's storage (the remembered employee and the backend session) reaches the disk.
    await until("Ada's lists read", async () => (await backend.requests({ table: "projects", method: "GET" })).length > 0, 30000);

    agent.kill("SIGTERM");
    await until("the agent ended", () => agent.exitCode !== null || agent.signalCode !== null, 30000);
    await backend.clearRequests();
    await backend.fault({ method: "GET", table: "employees", delay_ms: SLOW_READ_MS, count: 1 });
    await backend.fault({ method: "POST", path: "/auth/v1/token", delay_ms: SLOW_PASSWORD_CHECK_MS, count: 1 });
    agent = startAgentIn(programs, AGENT, agentHome);
    await startTheAgent();
    const isTaken = (fault) => async () => !(await pendingFaults()).some((pending) => pending.path === fault);
    await until("the restore's employee lookup sent", isTaken(""), 60000);

    await typeSignIn(agentWindow, EMAIL_FIELD, BOB.email, BOB.password);
    await until("Bob's password check sent", isTaken("/auth/v1/token"), 60000);
    const bobsLists = async () =>
      (await backend.requests({ table: "projects", method: "GET" })).filter((request) => request.raw_query.includes(BOB.id));
    await until("Bob's main screen", async () => (await bobsLists()).length > 0, SLOW_PASSWORD_CHECK_MS + 60000);
    // The restore's slow lookup has answered while Bob's sign-in was under way; two polls of Bob's
    // main screen (their broadcast checks, which nothing else asks) come after it, by which time a
    // restore that went on would have shown Ada's lists.
    const slow = await until(
      "the slow lookup answered",
      async () => (await backend.requests({ table: "employees" })).find((request) => request.fault === "delay"),
      SLOW_READ_MS + 60000,
    );
    const broadcastChecksAfter = async () =>
      (await backend.requests({ table: "notifications", method: "GET" })).filter(
        (request) => request.seq > slow.seq && request.raw_query.includes("created_at=gt."),
      ).length;
    await until("two polls after it", async () => (await broadcastChecksAfter()) >= 2, 60000);
    screenshot("session-restore-then-sign-in.png");

    // The agent ignores a start while it tracks: a restore that told it first would keep Ada tracked.
    assert.equal(savedEmployeeId(), BOB.id, "the agent tracks Bob");
    assert.deepEqual(await rowsOf(ADA.id), adasDay, "nothing of Ada's is written");
    const adasLists = (await backend.requests({ table: "projects", method: "GET" })).filter((r) => r.raw_query.includes(ADA.id));
    assert.deepEqual(adasLists, [], "Ada's lists are not shown");
  }));

test("in the real window: a double click on Submit Report files one report", { timeout: 180000 }, () =>
  reportFailure(async () => {
    await backend.clearRequests();
    // The report's insert is slow: the second click comes while the first is on its way.
    await backend.fault({ method: "POST", table: "notifications", delay_ms: 3000, count: 1 });
    clickAt(agentWindow, REPORT_TAB);
    await typeInto(agentWindow, ISSUE_TITLE, "Docking station");
    await typeInto(agentWindow, ISSUE_DESCRIPTION, "The second screen stays dark.");
    run("xdotool", "mousemove", "--window", agentWindow, ...SUBMIT_REPORT.map(String), "click", "--repeat", "2", "--delay", "80", "1");

    // Once the slow insert has answered, a second submission would have filed its report too.
    await until(
      "the report's slow insert answered",
      async () => (await backend.requests({ table: "notifications", method: "POST" })).some((r) => r.fault === "delay"),
      60000,
    );
    screenshot("session-issue-reported.png");
    const reports = (await backend.rows("notifications")).filter((row) => row.title === "Issue Reported: Docking station");
    assert.equal(reports.length, 1, `one report: ${JSON.stringify(reports)}`);
  }));

test("in the real window: a double click on Sign Out & Disconnect writes one row for a day without one", { timeout: 180000 }, () =>
  reportFailure(async () => {
    await moveTodaysAttendanceAway(BOB.id);
    await backend.clearRequests();
    // The sign-out's insert of today's row is slow (nothing else of the page inserts one): the
    // second click comes while the first sign-out runs, before its row is there.
    await backend.fault({ method: "POST", table: "attendance_records", delay_ms: 3000, count: 1 });
    clickAt(agentWindow, SYSTEM_TAB);
    run("xdotool", "mousemove", "--window", agentWindow, ...SIGN_OUT_BUTTON.map(String), "click", "--repeat", "2", "--delay", "80", "1");

    // Once the slow insert has answered, a second sign-out would have written its row too.
    await until(
      "the sign-out's slow insert answered",
      async () => (await backend.requests({ table: "attendance_records", method: "POST" })).some((r) => r.fault === "delay"),
      60000,
    );
    const today = (await rowsOf(BOB.id)).filter((row) => row.date === indiaDate());
    assert.equal(today.length, 1, `one row for today: ${JSON.stringify(today)}`);
    await until("signed out of the backend", async () => (await backend.requests({ path: "/auth/v1/logout" })).length > 0, 60000);
    screenshot("session-signed-out.png");
    assert.equal((await backend.requests({ path: "/auth/v1/logout" })).length, 1, "one sign-out");
  }));

test("in the real window: Sign Out, then the header's Check Out while the sign-out runs, write one row for a day without one", { timeout: 180000 }, () =>
  reportFailure(async () => {
    await backend.clearRequests();
    await typeSignIn(agentWindow, EMAIL_FIELD, CAROL.email, CAROL.password);
    const carolsLists = async () =>
      (await backend.requests({ table: "projects", method: "GET" })).filter((request) => request.raw_query.includes(CAROL.id));
    await until("Carol's main screen", async () => (await carolsLists()).length > 0, 60000);
    await until("the header's Check Out", () => looksRendered(screenshot("session-untracked.png")), 30000);
    await moveTodaysAttendanceAway(CAROL.id);
    await backend.clearRequests();
    // The sign-out's insert of today's row is slow: Check Out comes while the sign-out runs.
    await backend.fault({ method: "POST", table: "attendance_records", delay_ms: 3000, count: 1 });
    clickAt(agentWindow, SYSTEM_TAB);
    clickAt(agentWindow, SIGN_OUT_BUTTON);
    await pause(600);
    clickAt(agentWindow, CHECK_OUT_BUTTON);

    await until(
      "the sign-out's slow insert answered",
      async () => (await backend.requests({ table: "attendance_records", method: "POST" })).some((r) => r.fault === "delay"),
      60000,
    );
    await until("signed out of the backend", async () => (await backend.requests({ path: "/auth/v1/logout" })).length > 0, 60000);
    screenshot("session-sign-out-then-check-out.png");
    const today = (await rowsOf(CAROL.id)).filter((row) => row.date === indiaDate());
    assert.equal(today.length, 1, `one row for today: ${JSON.stringify(today)}`);
    // The check-out would have quit the program 1.5 s after its stamp, long before the slow insert answered.
    assert.equal(agent.exitCode, null, "the program still runs");
  }));
