// Sign-in: the daily check-in, the tracking decision and what the agent is told, against the local backend.
import { test, before, after, beforeEach } from "node:test";
import assert from "node:assert/strict";
import { startLocalBackend } from "../support/local-backend.mjs";
import { waitForCommand } from "../support/page-harness.mjs";
import {
  TODAY,
  openOn,
  signIn,
  settled,
  screenState,
  trackingCommands,
  attendanceOf,
  user,
  rowsOf,
  pageRequests,
} from "./session-fixture.mjs";

const ADA = { id: "emp-7", name: "Ada Lovelace", department: "Engineering", email: "ada@example.com" };
const START = ["start_monitoring_with_credentials", { employeeId: "emp-7" }];
const PAUSE = ["pause_monitoring"];
const TIME = /^\d\d:\d\d:\d\d$/;

let backend;
before(async () => {
  backend = await startLocalBackend();
});
after(async () => backend?.stop());
beforeEach(async () => backend.reset());

async function signInWith(seed, { wfh = false, email = ADA.email, bridge } = {}) {
  await backend.seed({ users: [user(email, "auth-ada")], ...seed });
  const portal = await openOn(backend, { bridge });
  try {
    await signIn(portal, email, { wfh });
    await settled(portal);
    return {
      portal,
      state: await screenState(portal.page),
      commands: trackingCommands(portal),
      attendance: attendanceOf(await rowsOf(backend, "attendance_records"), "emp-7"),
    };
  } catch (error) {
    await portal.close();
    throw error;
  }
}

async function run(seed, options) {
  const outcome = await signInWith(seed, options);
  await outcome.portal.close();
  return outcome;
}

const leave = (start_date, end_date, status = "approved") => ({ employee_id: "emp-7", start_date, end_date, status, reason: "r" });
const today = (status, extra = {}) => ({ employee_id: "emp-7", date: TODAY, status, check_in: null, check_out: null, ...extra });

test("the department setting decides tracking: only an explicit false turns it off", async () => {
  const cases = [
    { name: "enabled", setting: [{ department_name: "Engineering", is_tracking_enabled: true }], tracked: true },
    { name: "null", setting: [{ department_name: "Engineering", is_tracking_enabled: null }], tracked: true },
    { name: "no row", setting: [], tracked: true },
    { name: "other department off", setting: [{ department_name: "Sales", is_tracking_enabled: false }], tracked: true },
    { name: "disabled", setting: [{ department_name: "Engineering", is_tracking_enabled: false }], tracked: false },
  ];
  for (const c of cases) {
    await backend.reset();
    const { state, commands, attendance } = await run({
      tables: { employees: [ADA], department_settings: c.setting },
    });
    assert.deepEqual(commands, [c.tracked ? START : PAUSE], c.name);
    assert.equal(state.badge, c.tracked ? " Active Session" : " Untracked Session", c.name);
    assert.equal(state.badgeStyled, !c.tracked, c.name);
    assert.equal(state.checkoutButton, !c.tracked, c.name);
    assert.equal(attendance.length, 1, c.name);
    assert.equal(attendance[0].status, "present", c.name);
    assert.match(attendance[0].check_in, TIME, c.name);
    assert.equal(state.saved, "emp-7", c.name);
  }
});

test("a first sign-in shows the employee and records today's attendance from the first activity of the UTC day", async () => {
  const { state, attendance } = await run(
    {
      tables: {
        employees: [ADA],
        screentime_raw_logs: [
          // Before today's UTC day (but already "today" in India): outside the window.
          { employee_id: "emp-7", process_name: "x", window_title: "", duration_seconds: 10, timestamp: `2026-03-01T23:10:00.500+00:00` },
          { employee_id: "emp-7", process_name: "x", window_title: "", duration_seconds: 10, timestamp: `${TODAY}T03:15:07.250+00:00` },
          { employee_id: "emp-7", process_name: "x", window_title: "", duration_seconds: 10, timestamp: `${TODAY}T04:00:00.100+00:00` },
          { employee_id: "someone-else", process_name: "x", window_title: "", duration_seconds: 10, timestamp: `${TODAY}T01:00:00.100+00:00` },
        ],
      },
    },
    { wfh: true },
  );
  assert.deepEqual(attendance, [{ date: TODAY, status: "wfh", check_in: "03:15:07", check_out: null }]);
  assert.equal(state.user, "Ada Lovelace");
  assert.equal(state.initial, "A");
  assert.equal(state.main, true);
  assert.equal(state.login, false);
});

test("the check-in time is read from a raw-log timestamp with or without a fraction", async () => {
  for (const stamp of [`${TODAY}T03:15:07+00:00`, `${TODAY}T03:15:07Z`, `${TODAY}T03:15:07.5+00:00`]) {
    await backend.reset();
    const log = { employee_id: "emp-7", process_name: "x", window_title: "", duration_seconds: 10, timestamp: stamp };
    const { attendance } = await run({ tables: { employees: [ADA], screentime_raw_logs: [log] } });
    assert.deepEqual(attendance, [{ date: TODAY, status: "present", check_in: "03:15:07", check_out: null }], stamp);
  }
});

test("a refused check-in write is logged as a failure, never as logged", async () => {
  await backend.fault({ method: "POST", table: "attendance_records", status: 400, count: 1 });
  const { portal, attendance } = await signInWith({ tables: { employees: [ADA] } });
  try {
    assert.deepEqual(attendance, []);
    assert.doesNotMatch(portal.consoleText(), /Logged Present/);
    assert.match(portal.consoleText(), /Failed to set attendance status/);
  } finally {
    await portal.close();
  }
});

test("a name that starts with an emoji or a supplementary-plane letter gives the whole character as the initial", async () => {
  for (const [name, initial] of [["😀 Smiley", "😀"], ["𝒜da", "𝒜"]]) {
    await backend.reset();
    const { state } = await run({ tables: { employees: [{ ...ADA, name }] } });
    assert.equal(state.initial, initial, name);
  }
});

test("a second check-in on the same day resumes the row it finds", async () => {
  const cases = [
    { name: "present, checked out", row: today("present", { check_in: "03:00:00", check_out: "08:00:00" }), wfh: false, want: { status: "present", check_in: "03:00:00", check_out: null } },
    { name: "wfh stays wfh without the box", row: today("wfh", { check_in: "03:00:00", check_out: "08:00:00" }), wfh: false, want: { status: "wfh", check_in: "03:00:00", check_out: null } },
    { name: "present becomes wfh with the box", row: today("present", { check_in: "03:00:00" }), wfh: true, want: { status: "wfh", check_in: "03:00:00", check_out: null } },
    { name: "absent becomes present", row: today("absent"), wfh: false, want: { status: "present", check_in: TIME, check_out: null } },
    { name: "weekly off becomes wfh", row: today("weekly_off"), wfh: true, want: { status: "wfh", check_in: TIME, check_out: null } },
  ];
  for (const c of cases) {
    await backend.reset();
    const { attendance, commands } = await run({ tables: { employees: [ADA], attendance_records: [c.row] } }, { wfh: c.wfh });
    assert.equal(attendance.length, 1, c.name);
    const [row] = attendance;
    assert.equal(row.status, c.want.status, c.name);
    assert.equal(row.check_out, c.want.check_out, c.name);
    if (c.want.check_in instanceof RegExp) assert.match(row.check_in, c.want.check_in, c.name);
    else assert.equal(row.check_in, c.want.check_in, c.name);
    assert.deepEqual(commands, [START], c.name);
  }
});

test("an untouched row is not written again", async () => {
  await backend.seed({
    users: [user(ADA.email, "auth-ada")],
    tables: { employees: [ADA], attendance_records: [today("present", { check_in: "03:00:00" })] },
  });
  const portal = await openOn(backend);
  try {
    await signIn(portal, ADA.email);
    await settled(portal);
    const writes = (await pageRequests(backend)).filter((r) => r.table === "attendance_records" && r.method !== "GET");
    assert.deepEqual(writes, []);
  } finally {
    await portal.close();
  }
});

test("leave for today stops tracking and writes no attendance", async () => {
  const cases = [
    { name: "attendance on leave", tables: { attendance_records: [today("on_leave")] } },
    { name: "approved request covering today", tables: { leave_requests: [leave("2026-03-01", "2026-03-04")] } },
    { name: "request of one day, today", tables: { leave_requests: [leave(TODAY, TODAY)] } },
    {
      name: "two overlapping approved requests",
      tables: { leave_requests: [leave("2026-02-25", "2026-03-06"), leave(TODAY, "2026-03-03")] },
    },
  ];
  for (const c of cases) {
    await backend.reset();
    const { state, commands, attendance } = await run({ tables: { employees: [ADA], ...c.tables } });
    assert.deepEqual(commands, [PAUSE], c.name);
    assert.equal(state.badge, " Untracked Session", c.name);
    assert.equal(state.checkoutButton, false, c.name);
    const written = attendance.filter((row) => row.status !== "on_leave");
    assert.deepEqual(written, [], c.name);
    assert.equal(state.main, true, c.name);
  }
});

test("leave that is not approved or does not cover today leaves tracking on", async () => {
  const cases = [
    { name: "pending", requests: [leave("2026-03-01", "2026-03-04", "pending")] },
    { name: "rejected", requests: [leave("2026-03-01", "2026-03-04", "rejected")] },
    { name: "ended yesterday", requests: [leave("2026-02-20", "2026-03-01")] },
    { name: "starts tomorrow", requests: [leave("2026-03-03", "2026-03-05")] },
    { name: "another employee", requests: [{ ...leave("2026-03-01", "2026-03-04"), employee_id: "emp-8" }] },
  ];
  for (const c of cases) {
    await backend.reset();
    const { commands, attendance } = await run({ tables: { employees: [ADA], leave_requests: c.requests } });
    assert.deepEqual(commands, [START], c.name);
    assert.equal(attendance.length, 1, c.name);
  }
});

test("without an employee row the sign-in account's id is used, tracked, labelled by e-mail", async () => {
  const outcome = await signInWith({ tables: { employees: [] } });
  try {
    const { state, commands } = outcome;
    const rows = await rowsOf(backend, "attendance_records");
    assert.equal(rows.length, 1);
    const authId = rows[0].employee_id;
    assert.deepEqual(commands, [["start_monitoring_with_credentials", { employeeId: authId }]]);
    assert.equal(state.saved, authId);
    assert.equal(state.user, ADA.email);
    assert.equal(state.initial, "A");
    assert.match(outcome.portal.consoleText(), /Could not find employee record by email\. Using auth UUID directly\./);
  } finally {
    await outcome.portal.close();
  }
});

test("a numeric employee id is handed to the agent as text", async () => {
  const { commands, state } = await run({ tables: { employees: [{ ...ADA, id: 42 }] } });
  assert.deepEqual(commands, [["start_monitoring_with_credentials", { employeeId: "42" }]]);
  assert.equal(state.saved, "42");
});

test("sign-in failures show on the error line and re-enable the button", async () => {
  // Wrong password: the backend's message.
  await backend.seed({ users: [user(ADA.email, "auth-ada")], tables: { employees: [ADA] } });
  let portal = await openOn(backend);
  try {
    assert.equal((await screenState(portal.page)).loginButton, "Connect Securely");
    await signIn(portal, ADA.email, { password: "wrong" });
    await settled(portal);
    const state = await screenState(portal.page);
    assert.equal(state.error, "Invalid login credentials");
    assert.deepEqual([state.loginButton, state.loginDisabled, state.main], ["Log In & Connect", false, false]);
    assert.deepEqual(trackingCommands(portal), []);
    assert.deepEqual(await rowsOf(backend, "attendance_records"), []);
  } finally {
    await portal.close();
  }

  // The agent refuses to start: a bare error text carries no message; the check-in stays written.
  portal = await openOn(backend, { bridge: { start_monitoring_with_credentials: { error: "tracking failed" } } });
  try {
    await signIn(portal, ADA.email);
    await settled(portal);
    const state = await screenState(portal.page);
    assert.equal(state.error, "Invalid credentials.");
    assert.deepEqual([state.loginButton, state.main, state.saved], ["Log In & Connect", false, null]);
    assert.equal(attendanceOf(await rowsOf(backend, "attendance_records"), "emp-7").length, 1);
  } finally {
    await portal.close();
  }
});

test("while connecting the button is disabled and reads Connecting...", async () => {
  await backend.seed({ users: [user(ADA.email, "auth-ada")], tables: { employees: [ADA] } });
  const portal = await openOn(backend, { bridge: { start_monitoring_with_credentials: { pending: true } } });
  try {
    await signIn(portal, ADA.email);
    await portal.page.waitForFunction(() => document.getElementById("login-btn").textContent === "Connecting...");
    assert.equal(await portal.page.isDisabled("#login-btn"), true);
    assert.equal(await portal.page.isHidden("#error-msg"), true);
    // Every backend request of the sign-in precedes the start: none can reach the next test.
    await waitForCommand(portal, "start_monitoring_with_credentials");
  } finally {
    await portal.close();
  }
});

test("without a backend client the sign-in fails at once with the failure's text", async () => {
  await backend.seed({ users: [user(ADA.email, "auth-ada")], tables: { employees: [ADA] } });
  const portal = await openOn(backend, { bridge: { get_supabase_config: { error: "no settings" } } });
  try {
    await signIn(portal, ADA.email);
    await settled(portal);
    const state = await screenState(portal.page);
    assert.match(state.error, /null/);
    assert.equal(state.loginButton, "Log In & Connect");
    assert.match(portal.consoleText(), /Failed to initialize:/);
    assert.deepEqual(await backend.requests(), []);
  } finally {
    await portal.close();
  }
});

test("a failed pause is logged and the sign-in goes on", async () => {
  const { state, commands, portal } = await signInWith(
    { tables: { employees: [ADA], department_settings: [{ department_name: "Engineering", is_tracking_enabled: false }] } },
    { bridge: { pause_monitoring: { error: "not running" } } },
  );
  try {
    assert.deepEqual(commands, [PAUSE]);
    assert.equal(state.main, true);
    assert.equal(state.checkoutButton, true);
    assert.equal(state.saved, "emp-7");
    assert.match(portal.consoleText(), /pause_monitoring failed on login:/);
  } finally {
    await portal.close();
  }
});

test("when today's row cannot be read the check-in writes nothing, and the sign-in goes on", async () => {
  await backend.seed({ users: [user(ADA.email, "auth-ada")], tables: { employees: [ADA] } });
  await backend.fault({
    method: "GET",
    table: "attendance_records",
    status: 500,
    count: 1,
    body: { code: "XX000", message: "internal error", details: null, hint: null },
  });
  const portal = await openOn(backend);
  try {
    await signIn(portal, ADA.email);
    await settled(portal);
    assert.deepEqual(trackingCommands(portal), [START]);
    assert.equal((await screenState(portal.page)).main, true);
    assert.deepEqual(await rowsOf(backend, "attendance_records"), []);
  } finally {
    await portal.close();
  }
});

test("backend text with markup is shown as typed on the error line", async () => {
  await backend.seed({ users: [user(ADA.email, "auth-ada")], tables: { employees: [ADA] } });
  await backend.fault({
    method: "POST",
    path: "/auth/v1/token",
    status: 400,
    count: 1,
    body: { code: "invalid_credentials", msg: "<b>Locked</b> <img src=x>" },
  });
  const portal = await openOn(backend);
  try {
    await signIn(portal, ADA.email);
    await settled(portal);
    assert.equal((await screenState(portal.page)).error, "<b>Locked</b> <img src=x>");
    assert.equal(await portal.page.$$eval("#error-msg *", (elements) => elements.length), 0);
  } finally {
    await portal.close();
  }
});

test("backend text with markup is shown as typed in the header", async () => {
  const name = '<img src=x onerror="document.title=1">Eve';
  const { state } = await run({ tables: { employees: [{ ...ADA, name }] } });
  assert.equal(state.user, name);
  assert.equal(state.initial, "<");
});

test("the attendance day is the date in India: it turns at 18:30 UTC", async () => {
  const cases = [
    { clockTime: new Date("2026-03-01T18:29:50.000Z"), date: "2026-03-01" },
    { clockTime: new Date("2026-03-01T18:30:00.000Z"), date: "2026-03-02" },
  ];
  for (const c of cases) {
    await backend.reset();
    await backend.seed({ users: [user(ADA.email, "auth-ada")], tables: { employees: [ADA] } });
    const portal = await openOn(backend, { clockTime: c.clockTime });
    try {
      if (c.date === "2026-03-01") await portal.page.clock.pauseAt(new Date("2026-03-01T18:29:55.000Z"));
      await signIn(portal, ADA.email);
      await settled(portal);
      const rows = attendanceOf(await rowsOf(backend, "attendance_records"), "emp-7");
      assert.deepEqual(rows.map((row) => row.date), [c.date]);
    } finally {
      await portal.close();
    }
  }
});
