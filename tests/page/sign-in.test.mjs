// Sign-in: who is signed in and how the header shows them, what the agent is told, and the failures on the
// error line, against the local backend.
import { test } from "node:test";
import assert from "node:assert/strict";
import { waitForCommand } from "../support/page-harness.mjs";
import { ADA, openOn, signIn, settled, screenState, trackingCommands, attendanceOf, user, rowsOf } from "./session-fixture.mjs";
import { localSignIn } from "./sign-in-fixture.mjs";

const local = localSignIn();
const { signInWith, run } = local;

test("a name that starts with an emoji or a supplementary-plane letter gives the whole character as the initial", async () => {
  for (const [name, initial] of [["😀 Smiley", "😀"], ["𝒜da", "𝒜"]]) {
    await local.backend.reset();
    const { state } = await run({ tables: { employees: [{ ...ADA, name }] } });
    assert.equal(state.initial, initial, name);
  }
});

test("without an employee row the sign-in account's id is used, tracked, labelled by e-mail", async () => {
  const outcome = await signInWith({ tables: { employees: [] } });
  try {
    const { state, commands } = outcome;
    const rows = await rowsOf(local.backend, "attendance_records");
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
  await local.backend.seed({ users: [user(ADA.email, "auth-ada")], tables: { employees: [ADA] } });
  let portal = await openOn(local.backend);
  try {
    assert.equal((await screenState(portal.page)).loginButton, "Connect Securely");
    await signIn(portal, ADA.email, { password: "wrong" });
    await settled(portal);
    const state = await screenState(portal.page);
    assert.equal(state.error, "Invalid login credentials");
    assert.deepEqual([state.loginButton, state.loginDisabled, state.main], ["Log In & Connect", false, false]);
    assert.deepEqual(trackingCommands(portal), []);
    assert.deepEqual(await rowsOf(local.backend, "attendance_records"), []);
  } finally {
    await portal.close();
  }

  // The agent refuses to start: a bare error text carries no message; the check-in stays written.
  portal = await openOn(local.backend, { bridge: { start_monitoring_with_credentials: { error: "tracking failed" } } });
  try {
    await signIn(portal, ADA.email);
    await settled(portal);
    const state = await screenState(portal.page);
    assert.equal(state.error, "Invalid credentials.");
    assert.deepEqual([state.loginButton, state.main, state.saved], ["Log In & Connect", false, null]);
    assert.equal(attendanceOf(await rowsOf(local.backend, "attendance_records"), "emp-7").length, 1);
  } finally {
    await portal.close();
  }
});

test("while connecting the button is disabled and reads Connecting...", async () => {
  await local.backend.seed({ users: [user(ADA.email, "auth-ada")], tables: { employees: [ADA] } });
  const portal = await openOn(local.backend, { bridge: { start_monitoring_with_credentials: { pending: true } } });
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
  await local.backend.seed({ users: [user(ADA.email, "auth-ada")], tables: { employees: [ADA] } });
  const portal = await openOn(local.backend, { bridge: { get_supabase_config: { error: "no settings" } } });
  try {
    await signIn(portal, ADA.email);
    await settled(portal);
    const state = await screenState(portal.page);
    assert.match(state.error, /null/);
    assert.equal(state.loginButton, "Log In & Connect");
    assert.match(portal.consoleText(), /Failed to initialize:/);
    assert.deepEqual(await local.backend.requests(), []);
  } finally {
    await portal.close();
  }
});

test("backend text with markup is shown as typed on the error line", async () => {
  await local.backend.seed({ users: [user(ADA.email, "auth-ada")], tables: { employees: [ADA] } });
  await local.backend.fault({
    method: "POST",
    path: "/auth/v1/token",
    status: 400,
    count: 1,
    body: { code: "invalid_credentials", msg: "<b>Locked</b> <img src=x>" },
  });
  const portal = await openOn(local.backend);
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
