// The tracking decision at sign-in: the department setting and approved leave decide whether the agent is told
// to start or to pause, against the local backend.
import { test } from "node:test";
import assert from "node:assert/strict";
import { ADA, TIME, TODAY } from "./session-fixture.mjs";
import { START, PAUSE, leave, today, localSignIn } from "./sign-in-fixture.mjs";

const local = localSignIn();
const { signInWith, run } = local;

test("the department setting decides tracking: only an explicit false turns it off", async () => {
  const cases = [
    { name: "enabled", setting: [{ department_name: "Engineering", is_tracking_enabled: true }], tracked: true },
    { name: "null", setting: [{ department_name: "Engineering", is_tracking_enabled: null }], tracked: true },
    { name: "no row", setting: [], tracked: true },
    { name: "other department off", setting: [{ department_name: "Sales", is_tracking_enabled: false }], tracked: true },
    { name: "disabled", setting: [{ department_name: "Engineering", is_tracking_enabled: false }], tracked: false },
  ];
  for (const c of cases) {
    await local.backend.reset();
    const { state, commands, attendance } = await run({
      tables: { employees: [ADA], department_settings: c.setting },
    });
    assert.deepEqual(commands, [c.tracked ? START : PAUSE], c.name);
    assert.equal(state.badge, c.tracked ? " Active Session" : " Untracked Session", c.name);
    assert.equal(state.badgeStyled, !c.tracked, c.name);
    if (c.tracked) assert.deepEqual(state.dotRing.animations, ["pulse-green"], c.name);
    else assert.deepEqual(state.dotRing, { animations: [], shadow: "none" }, c.name);
    assert.equal(state.checkoutButton, !c.tracked, c.name);
    assert.equal(attendance.length, 1, c.name);
    assert.equal(attendance[0].status, "present", c.name);
    assert.match(attendance[0].check_in, TIME, c.name);
    assert.equal(state.saved, "emp-7", c.name);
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
    await local.backend.reset();
    const { state, commands, attendance } = await run({ tables: { employees: [ADA], ...c.tables } });
    assert.deepEqual(commands, [PAUSE], c.name);
    assert.equal(state.badge, " Untracked Session", c.name);
    assert.deepEqual(state.dotRing, { animations: [], shadow: "none" }, c.name);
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
    await local.backend.reset();
    const { commands, attendance } = await run({ tables: { employees: [ADA], leave_requests: c.requests } });
    assert.deepEqual(commands, [START], c.name);
    assert.equal(attendance.length, 1, c.name);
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
