// One employee signs out and the next signs in on the same page: every list and check answers only
// for the employee it was asked for, and the next one starts from the page's initial lists.
import { test, before, after } from "node:test";
import assert from "node:assert/strict";
import { launchBrowser, openLists, eventually } from "./lists-fixture.mjs";

let browser;
before(async () => (browser = await launchBrowser()));
after(async () => browser?.close());

const NOW = new Date("2026-12-17T12:00:00.000Z"); // 17:30 in India, the same date
const TODAY = "2026-12-17";
const ASHA = { id: "E42", name: "Asha Rao", dept: "Sales" };
const RAHUL = { id: "E7", name: "Rahul Mehta", dept: "Ops" };

const mine = (who) => ({ employee_id: who.id, employee_name: who.name });
const TABLES = {
  employees: [
    // Asha's shift has ended (the overtime warning is due); Rahul's has not.
    { id: ASHA.id, name: ASHA.name, expected_shift_start: "00:00:00", expected_shift_end: "00:00:01" },
    { id: RAHUL.id, name: RAHUL.name, expected_shift_start: "09:00:00", expected_shift_end: "23:59:59" },
  ],
  projects: [
    { id: 1, ...mine(ASHA), name: "Asha's audit", status: "active", created_at: "2026-12-01T10:00:00Z" },
    { id: 2, ...mine(RAHUL), name: "Rahul's review", status: "active", created_at: "2026-12-02T10:00:00Z" },
  ],
  // Asha is on approved leave today; Rahul only asked for a day next month.
  leave_requests: [
    { id: 1, ...mine(ASHA), start_date: TODAY, end_date: TODAY, reason: "Asha away", status: "approved" },
    { id: 2, ...mine(RAHUL), start_date: "2027-01-20", end_date: "2027-01-20", reason: "Rahul away", status: "pending" },
  ],
  manual_time_requests: [
    {
      id: 1,
      ...mine(ASHA),
      task_name: "Asha site visit",
      start_time: "2026-12-16T04:30:00Z",
      end_time: "2026-12-16T06:00:00Z",
      duration_seconds: 5400,
      reason: "Client",
      status: "pending",
      created_at: "2026-12-16T07:00:00Z",
    },
  ],
  employee_documents: [
    { id: 1, employee_id: ASHA.id, title: "Asha payslip", file_name: "payslip.pdf", category: "payroll", content: "x", created_at: "2026-12-01T10:00:00Z" },
  ],
  notifications: [
    { id: 1, type: "info", title: "[broadcast:emp:e42]For Asha", message: "only hers", created_at: "2026-12-17T10:00:00.000Z" },
  ],
  attendance_records: [
    // Asha left an earlier day open: her untracked session warns about it.
    { id: 1, employee_id: ASHA.id, date: "2026-12-16", status: "present", check_in: "03:00:00", check_out: null },
  ],
};

const LISTS = ["projects-list", "docs-list", "leave-history-list", "work-logs-list", "notifications-list"];
const listTexts = (lists) =>
  lists.page.evaluate((ids) => Object.fromEntries(ids.map((id) => [id, document.getElementById(id).innerText])), LISTS);
const asSignedIn = (who, tracked) => ({
  currentEmployeeId: who.id,
  currentEmployeeName: who.name,
  currentEmployeeDept: who.dept,
  isTrackingEnabled: tracked,
});

async function openAt(state) {
  const lists = await openLists(browser, {
    tables: TABLES,
    state: { ...state, lastBroadcastCheck: "2026-12-17T00:00:00.000Z" },
    clockTime: NOW,
  });
  // Page timers (the poll, the missed check-out warning) run only when the test drives the clock.
  await lists.page.clock.pauseAt(new Date(NOW.getTime() + 1000));
  return lists;
}

// Rahul's main screen as his sign-in shows it: tracked, his lists drawn.
async function showRahul(lists) {
  await lists.set({ isTrackingEnabled: true });
  await lists.call("showSuccessScreen", RAHUL.name, RAHUL.id, RAHUL.dept);
  await eventually(async () => {
    const texts = await listTexts(lists);
    return (
      texts["projects-list"].includes("Rahul's review") &&
      texts["docs-list"] === "No HR documents uploaded yet." &&
      texts["leave-history-list"].includes("Rahul away") &&
      texts["work-logs-list"] === "No manual logs submitted." &&
      texts["notifications-list"] === "No alerts found."
    );
  });
}

// Asha's answers arrive after Rahul signed in: answered or thrown, and before or after his own lists.
const LATE_ANSWERS = [
  { answer: "answered", rahulsListsFirst: true },
  { answer: "answered", rahulsListsFirst: false },
  { answer: "thrown", rahulsListsFirst: true },
  { answer: "thrown", rahulsListsFirst: false },
];
// What the lists show while Rahul's first answers are on their way.
const SYNCING = {
  "projects-list": "Syncing tasks...",
  "docs-list": "Syncing with HR Portal...",
  "leave-history-list": "Syncing Leaves...",
  "work-logs-list": "Syncing Logs...",
  "notifications-list": "No notifications found.",
};

for (const { answer, rahulsListsFirst } of LATE_ANSWERS) {
  const when = rahulsListsFirst ? "after the next one's lists" : "before the next one's lists";
  test(`answers for the previous employee, ${answer} ${when}, act in nothing of the next session`, async (t) => {
    const lists = await openAt(asSignedIn(ASHA, false));
    t.after(() => lists.close());

    // Every list and check of Asha's session is asked; the backend holds all her answers.
    const ashasQueries = new Set();
    let holdingAsha = true;
    const releaseAsha = lists.backend.holdEvery((query) => holdingAsha && ashasQueries.add(query));
    if (answer === "thrown") {
      lists.backend.fail((query) => ashasQueries.has(query), { thrown: "network down" });
    } else {
      // A broadcast to everyone that HR deleted before Rahul's own list was asked.
      const deleted = { id: 9, type: "info", title: "[broadcast:all]Deleted since", message: "m", created_at: "2026-12-17T09:00:00.000Z" };
      lists.backend.fail((query) => ashasQueries.has(query) && query.limit === 30, { data: [deleted], error: null });
    }
    const ashasCalls = [lists.call("checkMissingCheckouts", ASHA.id)];
    await lists.set({ isTrackingEnabled: true });
    for (const name of [
      "fetchAndDisplayDocuments",
      "fetchAndDisplayProjects",
      "fetchAndDisplayAlerts",
      "fetchAndDisplayWorkLogs",
      "fetchAndDisplayLeaves",
      "checkAdminForcedCheckout",
      "checkBroadcasts",
      "checkAndHandleLeaveStatus",
    ]) {
      ashasCalls.push(lists.call(name, ASHA.id));
    }
    await eventually(() => ashasQueries.size === 9);
    holdingAsha = false;
    await lists.call("handleSignOut");

    let releaseRahul = () => {};
    if (rahulsListsFirst) {
      await showRahul(lists);
      // Asha's checks still in flight do not hold back Rahul's own.
      await lists.call("checkAndHandleLeaveStatus", RAHUL.id);
      await lists.call("checkBroadcasts", RAHUL.id);
      const rahulsChecks = lists.backend.queries.filter((query) => !ashasQueries.has(query));
      assert.ok(rahulsChecks.some((query) => query.table === "leave_requests" && query.filters.some((f) => f.value === RAHUL.id && f.column === "employee_id" && query.columns === "id")));
      assert.ok(rahulsChecks.some((query) => query.table === "notifications" && query.limit === null));
    } else {
      // Rahul's first answers are held; what Asha's calls ask after their release is not.
      const rahulsQueries = new Set();
      let holdingRahul = true;
      releaseRahul = lists.backend.holdEvery((query) => holdingRahul && rahulsQueries.add(query));
      await lists.set({ isTrackingEnabled: true });
      await lists.call("showSuccessScreen", RAHUL.name, RAHUL.id, RAHUL.dept);
      await eventually(() => rahulsQueries.size === 6); // five lists and the overtime check
      holdingRahul = false;
    }
    const rahulsScreen = await listTexts(lists);
    if (!rahulsListsFirst) assert.deepEqual(rahulsScreen, SYNCING);
    const agentCallsBefore = lists.agentCalls.length;
    const { lastBroadcastCheck } = await lists.state();

    releaseAsha();
    await Promise.all(ashasCalls);
    await lists.page.clock.runFor(2100); // past the missed check-out warning's delay

    assert.deepEqual(await listTexts(lists), rahulsScreen);
    assert.deepEqual(await lists.toasts(), []);
    assert.deepEqual(lists.agentCalls.slice(agentCallsBefore), [], "no pause, no desktop notification");
    const state = await lists.state();
    assert.equal(state.isTrackingEnabled, true);
    assert.equal(state.lastBroadcastCheck, lastBroadcastCheck);
    assert.deepEqual(state.knownProjectIds, rahulsListsFirst ? [2] : []);
    assert.equal(await lists.text("#session-status-badge"), "Active Session");
    assert.equal(await lists.page.locator("#alerts-badge.hidden").count(), 1);

    releaseRahul();
    if (!rahulsListsFirst) await showRahul(lists);
  });
}

test("the next employee's lists start as the page loads them, not with the previous one's cards", async (t) => {
  const lists = await openAt(asSignedIn(ASHA, false));
  t.after(() => lists.close());
  await lists.call("showSuccessScreen", ASHA.name, ASHA.id, ASHA.dept);
  await eventually(async () => Object.values(await listTexts(lists)).every((text) => /Asha|For Asha/.test(text)));
  await lists.page.evaluate(() => document.getElementById("alerts-badge").classList.remove("hidden"));
  await lists.call("handleSignOut");
  const releaseRahul = lists.backend.holdEvery(() => true);
  await lists.set({ isTrackingEnabled: true });
  await lists.call("showSuccessScreen", RAHUL.name, RAHUL.id, RAHUL.dept);
  // Each list shows what the page shows before its first answer: the text at load, or the syncing
  // text of a first drawing.
  assert.deepEqual(await listTexts(lists), SYNCING);
  assert.equal(await lists.page.locator("#alerts-badge.hidden").count(), 1);

  releaseRahul();
  await showRahul(lists);
});

test("the missed check-out warning of an employee who signed out within its delay is not shown", async (t) => {
  const lists = await openAt(asSignedIn(ASHA, false));
  t.after(() => lists.close());
  await lists.call("checkMissingCheckouts", ASHA.id); // answered: the warning waits for its delay
  await lists.call("handleSignOut");
  await lists.page.clock.runFor(2100);
  assert.deepEqual(await lists.toasts(), []);

  // Without the sign-out the same warning shows.
  await lists.set(asSignedIn(ASHA, false));
  await lists.call("checkMissingCheckouts", ASHA.id);
  await lists.page.clock.runFor(2100);
  assert.deepEqual(await lists.toasts(), [
    { message: "⚠️ You forgot to Check Out on 2026-12-16. Please submit an Issue to HR to correct your timesheet.", type: "error" },
  ]);
});

// Each task action, its write held until Rahul has signed in: what HR is told and toasted. A write
// that is refused or throws ends the action with its failure toast, which is Asha's too.
const TASK_ACTIONS = [
  {
    action: "Done",
    status: "active",
    act: (page) => page.locator(".card", { hasText: "Asha's audit" }).locator("button", { hasText: "Done" }).click(),
    notice: `Employee ${ASHA.name} marked project "Asha's audit" as done.`,
    failure: "Error marking done",
  },
  {
    action: "Retract",
    status: "in_review",
    act: (page) =>
      page.locator(".card", { hasText: "Asha's audit" }).locator("button", { hasText: "Retract Submission" }).click(),
    notice: `Employee ${ASHA.name} retracted their submission for "Asha's audit" and will re-submit.`,
    failure: "Error retracting submission:",
  },
  {
    action: "Extend",
    status: "active",
    act: async (page) => {
      await page.locator(".card", { hasText: "Asha's audit" }).locator("button", { hasText: "Extend" }).click();
      await page.fill("#ext-reason", "more time");
      await page.fill("#ext-date", "2026-12-30T10:00");
      await page.click("#ext-submit-btn");
    },
    notice: `Employee ${ASHA.name} requested an extension for project "Asha's audit".`,
    failure: "Error requesting extension",
  },
];
const WRITE_OUTCOMES = [
  { outcome: "answered", answer: null },
  { outcome: "refused", answer: { error: { message: "backend refused" } } },
  { outcome: "thrown", answer: { thrown: "network down" } },
];

for (const { action, status, act, notice, failure } of TASK_ACTIONS) {
  for (const { outcome, answer } of WRITE_OUTCOMES) {
    test(`${action} ${outcome} after the sign-out tells HR what happened and toasts nothing to the next employee`, async (t) => {
      const lists = await openAt(asSignedIn(ASHA, true));
      t.after(() => lists.close());
      lists.page.on("dialog", (dialog) => dialog.accept());
      lists.backend.rows("projects")[0].status = status;
      await lists.call("fetchAndDisplayProjects", ASHA.id);
      const isWrite = (query) => query.table === "projects" && query.action === "update";
      const release = lists.backend.hold(isWrite);
      if (answer) lists.backend.fail(isWrite, answer);
      await act(lists.page);
      await eventually(() => lists.backend.holds.length === 0);
      await lists.call("handleSignOut");
      await showRahul(lists);

      release();
      if (answer) {
        await eventually(() => lists.consoleLines.some((line) => line.startsWith(failure)));
        assert.equal(lists.backend.rows("notifications").length, 1, "HR is told of no change");
      } else {
        await eventually(() => lists.backend.rows("notifications").length === 2);
        assert.equal(lists.backend.rows("notifications")[1].message, notice);
      }
      await lists.call("fetchAndDisplayAlerts", RAHUL.id); // a round trip after the action's last step
      assert.deepEqual(await lists.toasts(), []);
    });
  }
}

// A request sent by Asha, its insert answered after she signed out (and, in the second case, after
// Rahul signed in): HR hears Asha's name.
const REQUESTS = [
  {
    request: "a leave request",
    table: "leave_requests",
    fill: {
      tab: "tab-leave",
      open: "#open-leave-modal-btn",
      fields: { "leave-start": "2026-12-21", "leave-end": "2026-12-22", "leave-reason": "Family" },
      submit: "#leave-submit-btn",
    },
    notice: [`New Leave Request: ${ASHA.name}`, `${ASHA.name} has submitted a leave request from 2026-12-21 to 2026-12-22. Reason: Family`],
  },
  {
    request: "an offline-time request",
    table: "manual_time_requests",
    fill: {
      tab: "tab-logs",
      open: "#open-manual-time-btn",
      fields: { "manual-task-name": "Site visit", "manual-start-time": "09:00", "manual-end-time": "10:30", "manual-reason": "Client" },
      submit: "#manual-submit-btn",
    },
    notice: ["Manual Time Request", `Employee ${ASHA.name} requested 1.5h manual time for Site visit.`],
  },
];

for (const { request, table, fill, notice } of REQUESTS) {
  for (const rahulSignsIn of [false, true]) {
    const after = rahulSignsIn ? "Asha signed out and Rahul signed in" : "Asha signed out";
    test(`${request} answered after ${after} names Asha to HR`, async (t) => {
      const lists = await openAt(asSignedIn(ASHA, false));
      t.after(() => lists.close());
      await lists.showTab(fill.tab);
      await lists.page.click(fill.open);
      for (const [id, value] of Object.entries(fill.fields)) await lists.page.fill(`#${id}`, value);
      const isInsert = (query) => query.table === table && query.action === "insert";
      const release = lists.backend.hold(isInsert);
      await lists.page.click(fill.submit);
      await eventually(() => lists.backend.holds.length === 0 && lists.backend.queries.some(isInsert));
      await lists.call("handleSignOut");
      if (rahulSignsIn) await showRahul(lists);

      const notices = () => lists.backend.rows("notifications").slice(TABLES.notifications.length);
      release();
      await eventually(() => notices().length === 1);
      const inserted = lists.backend.rows(table).at(-1);
      assert.deepEqual([inserted.employee_id, inserted.employee_name], [ASHA.id, ASHA.name]);
      assert.deepEqual([notices()[0].title, notices()[0].message], notice);
    });
  }
}
