// Start-up with a remembered employee: the session comes back only for the same signed-in user.
import { test, before, after, beforeEach } from "node:test";
import assert from "node:assert/strict";
import { startLocalBackend } from "../support/local-backend.mjs";
import { waitForAnswer, waitForCommand, waitForStart } from "../support/page-harness.mjs";
import { ADA, TODAY, openOn, signIn, settled, screenState, trackingCommands, attendanceOf, user, rowsOf, pageRequests, updateRows } from "./session-fixture.mjs";

const BOB = { id: "emp-8", name: "Bob", department: "Engineering", email: "bob@example.com" };

let backend;
before(async () => {
  backend = await startLocalBackend();
});
after(async () => backend?.stop());
beforeEach(async () => backend.reset());

// Signs Ada in, then starts the page again in the same browser profile (as the agent does after a restart).
async function signInAndRestart(seed, { wfh = false, beforeRestart, whileRestarting } = {}) {
  await backend.seed({ users: [user(ADA.email, "auth-ada"), user(BOB.email, "auth-bob")], ...seed });
  const portal = await openOn(backend);
  await signIn(portal, ADA.email, { wfh });
  await settled(portal);
  if (beforeRestart) await beforeRestart(portal);
  portal.clearBridgeCalls();
  await backend.clearRequests();
  if (whileRestarting) await whileRestarting(portal);
  await portal.load();
  return portal;
}

async function waitForMainScreen(portal) {
  await portal.page.waitForFunction(() => !document.getElementById("success-screen").classList.contains("hidden"), null, {
    timeout: 60000,
  });
}

// A restore that goes on ends by telling the agent; one that stops has nothing to wait for but time.
async function restoreTellsAgent(portal, command) {
  await waitForCommand(portal, command, { timeout: 30000 });
}

async function restoreHasHadTime(portal) {
  await waitForStart(portal);
}

test("a remembered employee with a live session comes back without ticking working from home", async () => {
  const cases = [
    { name: "present stays present", row: { status: "present", check_in: "03:00:00", check_out: "05:00:00" }, want: "present" },
    { name: "wfh stays wfh", row: { status: "wfh", check_in: "03:00:00", check_out: null }, want: "wfh" },
  ];
  for (const c of cases) {
    await backend.reset();
    const portal = await signInAndRestart({
      tables: { employees: [ADA], attendance_records: [{ employee_id: "emp-7", date: TODAY, ...c.row }] },
    });
    try {
      await restoreTellsAgent(portal, "start_monitoring_with_credentials");
      await waitForMainScreen(portal);
      assert.deepEqual(trackingCommands(portal), [["start_monitoring_with_credentials", { employeeId: "emp-7" }]], c.name);
      const state = await screenState(portal.page);
      assert.equal(state.user, "Ada Lovelace", c.name);
      assert.equal(state.badge, " Active Session", c.name);
      const rows = attendanceOf(await rowsOf(backend, "attendance_records"), "emp-7");
      assert.deepEqual(rows, [{ date: TODAY, status: c.want, check_in: "03:00:00", check_out: null }], c.name);
    } finally {
      await portal.close();
    }
  }
});

test("a restore into an untracked department pauses and offers the check-out", async () => {
  const portal = await signInAndRestart({
    tables: { employees: [ADA], department_settings: [{ department_name: "Engineering", is_tracking_enabled: false }] },
  });
  try {
    await restoreTellsAgent(portal, "pause_monitoring");
    await waitForMainScreen(portal);
    assert.deepEqual(trackingCommands(portal), [["pause_monitoring"]]);
    const state = await screenState(portal.page);
    assert.equal(state.checkoutButton, true);
    assert.equal(state.badge, " Untracked Session");
  } finally {
    await portal.close();
  }
});

test("start-up writes nothing and stays on the login screen unless the session is the remembered employee's", async () => {
  const cases = [
    {
      name: "remembered id of someone else",
      beforeRestart: (portal) => portal.page.evaluate(() => localStorage.setItem("savedEmployeeId", "emp-8")),
    },
    {
      name: "no live session",
      beforeRestart: (portal) =>
        portal.page.evaluate(() => {
          for (const key of Object.keys(localStorage)) if (key.startsWith("sb-")) localStorage.removeItem(key);
        }),
    },
    {
      name: "nothing remembered",
      beforeRestart: (portal) => portal.page.evaluate(() => localStorage.removeItem("savedEmployeeId")),
    },
  ];
  for (const c of cases) {
    await backend.reset();
    const portal = await signInAndRestart({ tables: { employees: [ADA, BOB] } }, { beforeRestart: c.beforeRestart });
    try {
      await restoreHasHadTime(portal);
      const state = await screenState(portal.page);
      assert.deepEqual([state.login, state.main], [true, false], c.name);
      assert.deepEqual(trackingCommands(portal), [], c.name);
      const writes = (await pageRequests(backend)).filter((r) => r.method !== "GET" && r.method !== "OPTIONS" && r.table);
      assert.deepEqual(writes, [], c.name);
    } finally {
      await portal.close();
    }
  }
});

test("a failed start during the restore leaves the login screen", async () => {
  const portal = await signInAndRestart({ tables: { employees: [ADA] } });
  try {
    portal.answer("start_monitoring_with_credentials", { error: "busy" });
    portal.clearBridgeCalls();
    await portal.load();
    await restoreTellsAgent(portal, "start_monitoring_with_credentials");
    await waitForStart(portal);
    const state = await screenState(portal.page);
    assert.deepEqual([state.login, state.main], [true, false]);
    assert.deepEqual(trackingCommands(portal), [["start_monitoring_with_credentials", { employeeId: "emp-7" }]]);
  } finally {
    await portal.close();
  }
});

// Holds the first request to an address under `pattern` that `matches` until release() is called;
// reached resolves once it has been sent.
async function holdFirstRequest(portal, matches, pattern = "**/rest/v1/**") {
  let reached;
  const hasReached = new Promise((resolve) => (reached = resolve));
  let release;
  const gate = new Promise((resolve) => (release = resolve));
  let held = false;
  await portal.page.route(pattern, async (route) => {
    if (!held && matches(route.request().url())) {
      held = true;
      reached();
      await gate;
    }
    await route.continue();
  });
  return { reached: hasReached, release };
}

// Ada's restore waits at one step while Bob signs in on the login screen; then it goes on, after
// Bob's sign-in or while it is still under way. The sign-in began a session of its own, so the
// restore stops at that step: it writes, tells the agent and shows nothing more, and Bob's session
// is what the page shows and tracks.
const SLOW_RESTORE_STEPS = [
  { step: "the employee lookup", held: { request: (url) => url.includes("/employees?") && url.includes("email=eq.ada") } },
  // Ada had checked out by hand: her restore would re-open the day.
  {
    step: "the check-in's lookup",
    reopens: true,
    held: { request: (url) => url.includes("/attendance_records?") && url.includes("emp-7") },
  },
  { step: "the department's setting", held: { request: (url) => url.includes("/department_settings?") } },
  { step: "the start of tracking", held: { command: (args) => args?.employeeId === "emp-7" } },
  {
    step: "the check-in's lookup",
    reopens: true,
    signInUnderWay: true,
    held: { request: (url) => url.includes("/attendance_records?") && url.includes("emp-7") },
  },
  { step: "the department's setting", signInUnderWay: true, held: { request: (url) => url.includes("/department_settings?") } },
  { step: "the start of tracking", signInUnderWay: true, held: { command: (args) => args?.employeeId === "emp-7" } },
];

// The agent as it answers the tracking commands: a start while a task runs is ignored and the task
// keeps its employee; pause and stop end it. Ada's start can be held: the agent has acted on it, its
// answer has not reached the page yet. `tracked()` is the employee whose task runs, or null.
function standInAgent(portal, { holdStart = () => false } = {}) {
  let tracked = null;
  let release;
  const gate = new Promise((resolve) => (release = resolve));
  let reached;
  const hold = { reached: new Promise((resolve) => (reached = resolve)), release };
  portal.answer("start_monitoring_with_credentials", (args) => {
    if (tracked === null) tracked = args.employeeId;
    if (!holdStart(args)) return { result: null };
    reached();
    return gate.then(() => ({ result: null }));
  });
  for (const command of ["pause_monitoring", "stop_monitoring_and_logout"]) {
    portal.answer(command, () => {
      tracked = null;
      return { result: null };
    });
  }
  return { hold, tracked: () => tracked };
}

const isBobsScreen = () =>
  document.getElementById("connected-user-text").textContent === "Bob" && localStorage.getItem("savedEmployeeId") === "emp-8";

for (const { step, reopens, signInUnderWay, held } of SLOW_RESTORE_STEPS) {
  const when = signInUnderWay ? "a sign-in still under way when the restore goes on" : "a sign-in done before the restore goes on";
  test(`${when} stops the restore at ${step.replace("the ", "its ")}`, async () => {
    let hold;
    let agent;
    let bobsSignIn;
    const portal = await signInAndRestart(
      { tables: { employees: [ADA, BOB] } },
      {
        beforeRestart: async () => {
          if (reopens) await updateRows(backend, "attendance_records", { employee_id: "emp-7" }, { check_out: "09:00:00" });
        },
        whileRestarting: async (portal) => {
          agent = standInAgent(portal, { holdStart: held.command });
          hold = held.request ? await holdFirstRequest(portal, held.request) : agent.hold;
        },
      },
    );
    try {
      await hold.reached;
      const adasDay = attendanceOf(await rowsOf(backend, "attendance_records"), "emp-7");
      await backend.clearRequests();
      const commandsBeforeBob = trackingCommands(portal).length;
      if (signInUnderWay) {
        // Bob's password check is held: his sign-in has begun and has not ended when the restore goes on.
        bobsSignIn = await holdFirstRequest(portal, () => true, "**/auth/v1/token**");
        await signIn(portal, BOB.email);
        await bobsSignIn.reached;
        hold.release();
        await waitForStart(portal);
        bobsSignIn.release();
      } else {
        await signIn(portal, BOB.email);
        await waitForCommand(portal, "start_monitoring_with_credentials", { count: held.command ? 2 : 1 });
        await waitForMainScreen(portal);
        hold.release();
        await waitForStart(portal);
      }
      await portal.page.waitForFunction(isBobsScreen, null, { timeout: 60000 });

      const state = await screenState(portal.page);
      assert.deepEqual([state.main, state.user, state.saved], [true, "Bob", "emp-8"]);
      assert.equal(await portal.page.evaluate(() => window.__page.state.employeeId), "emp-8");
      assert.equal(agent.tracked(), "emp-8");
      // Once the restore has told the agent to track Ada, Bob's sign-in first stops her task.
      assert.deepEqual(trackingCommands(portal).slice(commandsBeforeBob), [
        ...(held.command ? [["pause_monitoring"]] : []),
        ["start_monitoring_with_credentials", { employeeId: "emp-8" }],
      ]);
      // Nothing of Ada's is written or listed once Bob has begun to sign in.
      assert.deepEqual(attendanceOf(await rowsOf(backend, "attendance_records"), "emp-7"), adasDay);
      if (reopens) assert.equal(adasDay[0].check_out, "09:00:00");
      const adasLists = (await pageRequests(backend, { table: "projects" })).filter((r) => r.raw_query.includes("emp-7"));
      assert.deepEqual(adasLists, []);
    } finally {
      hold?.release();
      bobsSignIn?.release();
      await portal.close();
    }
  });
}

// Bob's sign-in fails after Ada's restore told the agent to track her: nobody is tracked behind
// the login screen.
test("a failed sign-in cut into the restore's start of tracking leaves nobody tracked", async () => {
  let agent;
  const portal = await signInAndRestart(
    { tables: { employees: [ADA, BOB] } },
    { whileRestarting: (portal) => (agent = standInAgent(portal, { holdStart: (args) => args?.employeeId === "emp-7" })) },
  );
  try {
    await agent.hold.reached;
    await signIn(portal, BOB.email, { password: "wrong password" });
    await portal.page.waitForFunction(() => !document.getElementById("error-msg").classList.contains("hidden"));
    agent.hold.release();
    await waitForStart(portal);
    const state = await screenState(portal.page);
    assert.deepEqual([state.login, state.main], [true, false]);
    assert.equal(agent.tracked(), null);
  } finally {
    agent?.hold.release();
    await portal.close();
  }
});
