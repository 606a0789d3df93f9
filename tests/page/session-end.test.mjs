// Ending a session: sign-out, the manual check-out and its exit, hiding; the missed check-out warning.
import { test, before, after, beforeEach } from "node:test";
import assert from "node:assert/strict";
import { startLocalBackend } from "../support/local-backend.mjs";
import { waitForAnswer, waitForCommand, waitForStart } from "../support/page-harness.mjs";
import { ADA, TIME, TODAY, openOn, signIn, settled, screenState, trackingCommands, attendanceOf, user, rowsOf, pageRequests, updateRows } from "./session-fixture.mjs";

const UNTRACKED = [{ department_name: "Engineering", is_tracking_enabled: false }];
const SERVER_ERROR = { code: "XX000", message: "internal error", details: null, hint: null };

let backend;
before(async () => {
  backend = await startLocalBackend();
});
after(async () => backend?.stop());
beforeEach(async () => backend.reset());

async function signedIn(tables, options = {}) {
  await backend.seed({ users: [user(ADA.email, "auth-ada")], tables: { employees: [ADA], ...tables } });
  const portal = await openOn(backend, options);
  await signIn(portal, ADA.email, options);
  await settled(portal);
  assert.equal((await screenState(portal.page)).main, true);
  return portal;
}

async function signOut(portal) {
  await portal.page.click('.tab-btn[data-target="tab-settings"]');
  await portal.page.click("#signout-btn");
  await portal.page.waitForFunction(() => !document.getElementById("login-screen").classList.contains("hidden"));
}

// The warning's timer starts when the page has the answer about earlier days: wait for its arrival,
// then for the page to run what was queued behind it.
async function earlierDaysAnswered(portal) {
  await earlierDaysLookedUp();
  for (let i = 0; !portal.finishedRequests().some((url) => url.includes("date=lt.")); i++) {
    if (i === 1200) throw new Error("the answer about earlier days never reached the page");
    await new Promise((resolve) => setTimeout(resolve, 50));
  }
  // A message task: real even under the page's fake clock.
  await portal.page.evaluate(
    () =>
      new Promise((resolve) => {
        const channel = new MessageChannel();
        channel.port1.onmessage = () => resolve();
        channel.port2.postMessage(0);
      }),
  );
}

async function earlierDaysLookedUp() {
  for (let i = 0; i < 600; i++) {
    const lookups = await backend.requests({ table: "attendance_records", method: "GET" });
    if (lookups.some((request) => request.raw_query.includes("date=lt.") && request.status)) return;
    await new Promise((resolve) => setTimeout(resolve, 100));
  }
  throw new Error("the earlier days were never looked up");
}

async function rewriteToday(change) {
  await updateRows(backend, "attendance_records", { employee_id: "emp-7", date: TODAY }, change);
}

test("sign-out stamps the check-out according to today's row", async () => {
  const cases = [
    { name: "present keeps its status", today: { status: "present", check_in: "03:00:00" }, want: { status: "present", check_in: "03:00:00" } },
    { name: "wfh keeps its status", today: { status: "wfh", check_in: "03:00:00" }, want: { status: "wfh", check_in: "03:00:00" } },
    { name: "absent becomes present with a check-in", today: { status: "absent", check_in: null }, want: { status: "present", check_in: "same" } },
    { name: "weekly off becomes present", today: { status: "weekly_off", check_in: "04:00:00" }, want: { status: "present", check_in: "04:00:00" } },
  ];
  for (const c of cases) {
    await backend.reset();
    const portal = await signedIn({});
    try {
      // Another writer changed the day while the employee worked.
      await rewriteToday(c.today);
      await signOut(portal);
      const rows = attendanceOf(await rowsOf(backend, "attendance_records"), "emp-7");
      assert.equal(rows.length, 1, c.name);
      const [row] = rows;
      assert.equal(row.status, c.want.status, c.name);
      assert.match(row.check_out, TIME, c.name);
      assert.equal(row.check_in, c.want.check_in === "same" ? row.check_out : c.want.check_in, c.name);
    } finally {
      await portal.close();
    }
  }
});

test("sign-out on a day without a row inserts one; on a day on leave it writes nothing", async () => {
  // The check-in's insert is lost (the page does not examine it), so the day has no row at sign-out.
  await backend.fault({ method: "POST", table: "attendance_records", status: 500, count: 1, body: SERVER_ERROR });
  let portal = await signedIn({});
  try {
    assert.deepEqual(attendanceOf(await rowsOf(backend, "attendance_records"), "emp-7"), []);
    await signOut(portal);
    const [row, ...rest] = attendanceOf(await rowsOf(backend, "attendance_records"), "emp-7");
    assert.deepEqual(rest, []);
    assert.equal(row.status, "present");
    assert.match(row.check_in, TIME);
    assert.equal(row.check_out, row.check_in);
  } finally {
    await portal.close();
  }

  await backend.reset();
  portal = await signedIn({ attendance_records: [{ employee_id: "emp-7", date: TODAY, status: "on_leave", check_in: null, check_out: null }] });
  try {
    await backend.clearRequests();
    await signOut(portal);
    const writes = (await pageRequests(backend)).filter((r) => r.table === "attendance_records" && r.method !== "GET");
    assert.deepEqual(writes, []);
  } finally {
    await portal.close();
  }
});

test("sign-out tells the agent, forgets the employee and returns to an empty login form", async () => {
  const portal = await signedIn({}, { wfh: true });
  try {
    portal.clearBridgeCalls();
    await signOut(portal);
    const state = await screenState(portal.page);
    assert.deepEqual(trackingCommands(portal), [["stop_monitoring_and_logout"]]);
    assert.equal(state.saved, null);
    assert.deepEqual([state.loginButton, state.loginDisabled], ["Log In & Connect", false]);
    assert.deepEqual(await portal.page.evaluate(() => [email.value, password.value]), ["", ""]);
    // Left as they were: the header, the badge, the box, the selected tab.
    assert.equal(state.user, "Ada Lovelace");
    assert.equal(await portal.page.isChecked("#wfh-checkbox"), true);
    assert.equal(await portal.page.getAttribute(".tab-btn.active", "data-target"), "tab-settings");
    const session = await portal.page.evaluate(() => Object.keys(localStorage).filter((k) => k.startsWith("sb-")));
    assert.deepEqual(session, []);
  } finally {
    await portal.close();
  }
});

test("when the agent refuses to stop, the login form still returns but the employee stays remembered", async () => {
  const portal = await signedIn({ }, { bridge: { stop_monitoring_and_logout: { error: "stuck" } } });
  try {
    await signOut(portal);
    const state = await screenState(portal.page);
    assert.equal(state.saved, "emp-7");
    assert.deepEqual([state.login, state.loginButton], [true, "Log In & Connect"]);
    assert.match(portal.consoleText(), /Error during log out:/);
    const [row] = attendanceOf(await rowsOf(backend, "attendance_records"), "emp-7");
    assert.match(row.check_out, TIME);
  } finally {
    await portal.close();
  }
});

test("a failing check-out stamp does not stop the sign-out", async () => {
  const portal = await signedIn({});
  try {
    await backend.fault({ method: "PATCH", table: "attendance_records", status: 500, count: 1, body: SERVER_ERROR });
    await signOut(portal);
    const state = await screenState(portal.page);
    assert.deepEqual([state.login, state.saved], [true, null]);
    assert.deepEqual(trackingCommands(portal).at(-1), ["stop_monitoring_and_logout"]);
  } finally {
    await portal.close();
  }
});

test("the manual check-out stamps the day and quits the program 1.5 s later", async () => {
  const portal = await signedIn({ department_settings: UNTRACKED });
  try {
    await portal.page.clock.pauseAt(new Date(Date.parse(await portal.page.evaluate(() => new Date().toISOString())) + 60000));
    portal.clearBridgeCalls();
    await portal.page.click("#manual-checkout-btn");
    await portal.page.waitForFunction(() => document.querySelector(".toast.success"));
    assert.equal(await portal.page.textContent(".toast.success .toast-message"), "Checked out successfully!");
    assert.equal(await portal.page.textContent("#manual-checkout-btn"), "Saving...");
    const [row] = attendanceOf(await rowsOf(backend, "attendance_records"), "emp-7");
    assert.match(row.check_out, TIME);
    assert.deepEqual(trackingCommands(portal), []);

    await portal.page.clock.runFor(1400);
    assert.deepEqual(trackingCommands(portal), []);
    await portal.page.clock.runFor(200);
    await waitForCommand(portal, "exit_app");
    assert.deepEqual(trackingCommands(portal), [["exit_app"]]);
    // Not a sign-out: the employee stays remembered for the next start.
    assert.equal((await screenState(portal.page)).saved, "emp-7");
  } finally {
    await portal.close();
  }
});

test("when exit_app fails, the manual check-out closes the window", async () => {
  const portal = await signedIn({ department_settings: UNTRACKED }, { bridge: { exit_app: { error: "no" } } });
  try {
    const closed = new Promise((resolve) => portal.page.once("close", resolve));
    // Only windows a script opened may be closed by script: give the page one.
    await portal.page.evaluate(() => {
      window.close = (() => {
        const original = window.close.bind(window);
        return () => {
          window.__closeRequested = true;
          original();
        };
      })();
    });
    await portal.page.click("#manual-checkout-btn");
    // The exit's timer starts with the success toast.
    await portal.page.waitForFunction(() => document.querySelector(".toast.success"));
    await portal.page.clock.runFor(1600);
    await Promise.race([closed, portal.page.waitForFunction(() => window.__closeRequested === true)]);
    assert.deepEqual(trackingCommands(portal).at(-1), ["exit_app"]);
  } finally {
    await portal.close();
  }
});

test("a failed manual check-out keeps the program open and the button usable", async () => {
  const cases = [
    { name: "the update is refused", fault: { method: "PATCH", table: "attendance_records" } },
    { name: "today's row cannot be read", fault: { method: "GET", table: "attendance_records" } },
  ];
  for (const c of cases) {
    await backend.reset();
    const portal = await signedIn({ department_settings: UNTRACKED });
    try {
      // Other checks of the main screen read the same table: fail every matching request meanwhile.
      await backend.fault({ ...c.fault, status: 500, count: 1000, body: SERVER_ERROR });
      portal.clearBridgeCalls();
      await portal.page.click("#manual-checkout-btn");
      await portal.page.waitForFunction(() => document.querySelector(".toast.error"));
      await backend.clearFaults();
      assert.equal(await portal.page.textContent(".toast.error .toast-message"), "Failed to check out.", c.name);
      assert.equal(await portal.page.textContent("#manual-checkout-btn"), "Check Out", c.name);
      assert.equal(await portal.page.isDisabled("#manual-checkout-btn"), false, c.name);
      const [row] = attendanceOf(await rowsOf(backend, "attendance_records"), "emp-7");
      assert.equal(row.check_out, null, c.name);
      await portal.page.clock.runFor(2000);
      assert.deepEqual(trackingCommands(portal), [], c.name);
    } finally {
      await portal.close();
    }
  }
});

test("the hide button asks the agent to hide and ignores a refusal", async () => {
  const portal = await signedIn({}, { bridge: { hide_window: { error: "no window" } } });
  try {
    portal.clearBridgeCalls();
    await portal.page.click("#hide-btn");
    await waitForAnswer(portal, "hide_window");
    assert.deepEqual(trackingCommands(portal), [["hide_window"]]);
    assert.deepEqual(portal.pageErrors(), []);
  } finally {
    await portal.close();
  }
});

test("the missed check-out warning comes 2 s after the main screen, for an open latest earlier day only", async () => {
  const day = (date, status, check_out) => ({ employee_id: "emp-7", date, status, check_in: "03:00:00", check_out });
  const cases = [
    { name: "open present day", rows: [day("2026-02-27", "present", null)], warn: "2026-02-27" },
    { name: "open wfh day", rows: [day("2026-02-26", "present", "09:00:00"), day("2026-02-27", "wfh", null)], warn: "2026-02-27" },
    { name: "older gap behind a complete day", rows: [day("2026-02-26", "present", null), day("2026-02-27", "present", "09:00:00")], warn: null },
    { name: "latest day was leave", rows: [day("2026-02-27", "on_leave", null)], warn: null },
    { name: "no earlier day", rows: [], warn: null },
  ];
  const trackedCase = { ...cases[0], name: "open day in a tracked session", tracked: true };
  for (const c of [...cases, trackedCase]) {
    const tracked = Boolean(c.tracked);
    {
      await backend.reset();
      const portal = await signedIn({ attendance_records: c.rows, department_settings: tracked ? [] : UNTRACKED });
      try {
        const errorToasts = () => portal.page.$$eval(".toast.error .toast-message", (els) => els.map((e) => e.textContent));
        // The warning's timer starts once the lookup of earlier days has answered.
        if (!tracked) await earlierDaysAnswered(portal);
        assert.deepEqual(await errorToasts(), [], c.name);
        await portal.page.clock.runFor(2100);
        const want =
          c.warn && !tracked
            ? [`⚠️ You forgot to Check Out on ${c.warn}. Please submit an Issue to HR to correct your timesheet.`]
            : [];
        assert.deepEqual(await errorToasts(), want, `${c.name}, tracked ${tracked}`);
      } finally {
        await portal.close();
      }
    }
  }
});
