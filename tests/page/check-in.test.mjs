// The daily check-in at sign-in: today's attendance row (first activity, resumed rows, the India date) against
// the local backend.
import { test } from "node:test";
import assert from "node:assert/strict";
import { ADA, TIME, TODAY, openOn, signIn, settled, screenState, trackingCommands, attendanceOf, user, rowsOf, pageRequests } from "./session-fixture.mjs";
import { START, today, localSignIn } from "./sign-in-fixture.mjs";

const local = localSignIn();
const { signInWith, run } = local;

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
    await local.backend.reset();
    const log = { employee_id: "emp-7", process_name: "x", window_title: "", duration_seconds: 10, timestamp: stamp };
    const { attendance } = await run({ tables: { employees: [ADA], screentime_raw_logs: [log] } });
    assert.deepEqual(attendance, [{ date: TODAY, status: "present", check_in: "03:15:07", check_out: null }], stamp);
  }
});

test("a refused check-in write is logged as a failure, never as logged or resumed", async () => {
  const checkedOut = today("present", { check_in: "03:00:00", check_out: "08:00:00" });
  const cases = [
    { name: "the first check-in", method: "POST", rows: [], logged: /Logged Present/ },
    { name: "a resumed day", method: "PATCH", rows: [checkedOut], logged: /Resuming shift/ },
  ];
  for (const c of cases) {
    await local.backend.reset();
    await local.backend.fault({ method: c.method, table: "attendance_records", status: 400, count: 1 });
    const { portal, attendance } = await signInWith({ tables: { employees: [ADA], attendance_records: c.rows } });
    try {
      assert.deepEqual(attendance, c.rows.map(({ date, status, check_in, check_out }) => ({ date, status, check_in, check_out })), c.name);
      assert.doesNotMatch(portal.consoleText(), c.logged, c.name);
      assert.match(portal.consoleText(), /Failed to set attendance status/, c.name);
      // The workday is not taken as begun: the overtime warning is not armed for it.
      assert.equal(await portal.page.evaluate(() => window.__page.state.shiftDate), null, c.name);
    } finally {
      await portal.close();
    }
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
    await local.backend.reset();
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
  await local.backend.seed({
    users: [user(ADA.email, "auth-ada")],
    tables: { employees: [ADA], attendance_records: [today("present", { check_in: "03:00:00" })] },
  });
  const portal = await openOn(local.backend);
  try {
    await signIn(portal, ADA.email);
    await settled(portal);
    const writes = (await pageRequests(local.backend)).filter((r) => r.table === "attendance_records" && r.method !== "GET");
    assert.deepEqual(writes, []);
  } finally {
    await portal.close();
  }
});

test("when today's row cannot be read the check-in writes nothing, and the sign-in goes on", async () => {
  await local.backend.seed({ users: [user(ADA.email, "auth-ada")], tables: { employees: [ADA] } });
  await local.backend.fault({
    method: "GET",
    table: "attendance_records",
    status: 500,
    count: 1,
    body: { code: "XX000", message: "internal error", details: null, hint: null },
  });
  const portal = await openOn(local.backend);
  try {
    await signIn(portal, ADA.email);
    await settled(portal);
    assert.deepEqual(trackingCommands(portal), [START]);
    assert.equal((await screenState(portal.page)).main, true);
    assert.deepEqual(await rowsOf(local.backend, "attendance_records"), []);
  } finally {
    await portal.close();
  }
});

test("the attendance day is the date in India: it turns at 18:30 UTC", async () => {
  const cases = [
    { clockTime: new Date("2026-03-01T18:29:50.000Z"), date: "2026-03-01" },
    { clockTime: new Date("2026-03-01T18:30:00.000Z"), date: "2026-03-02" },
  ];
  for (const c of cases) {
    await local.backend.reset();
    await local.backend.seed({ users: [user(ADA.email, "auth-ada")], tables: { employees: [ADA] } });
    const portal = await openOn(local.backend, { clockTime: c.clockTime });
    try {
      if (c.date === "2026-03-01") await portal.page.clock.pauseAt(new Date("2026-03-01T18:29:55.000Z"));
      await signIn(portal, ADA.email);
      await settled(portal);
      const rows = attendanceOf(await rowsOf(local.backend, "attendance_records"), "emp-7");
      assert.deepEqual(rows.map((row) => row.date), [c.date]);
    } finally {
      await portal.close();
    }
  }
});
