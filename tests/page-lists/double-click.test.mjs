// A double click on a button that writes: the first request is held until the second click has
// been handled, as on a slow backend, and the action still writes its row once.
import { test, before, after } from "node:test";
import assert from "node:assert/strict";
import { launchBrowser, openLists, eventually } from "./lists-fixture.mjs";

let browser;
before(async () => (browser = await launchBrowser()));
after(async () => browser?.close());

const NOW = new Date("2026-12-17T06:00:00.000Z"); // 11:30 in India, the same date
const TODAY = "2026-12-17";
const EMPLOYEE = { currentEmployeeId: "E42", currentEmployeeName: "Asha Rao", currentEmployeeDept: "Sales" };

async function fill(page, values) {
  for (const [id, value] of Object.entries(values)) await page.fill(`#${id}`, value);
}

const isTodaysLookup = (query) =>
  query.table === "attendance_records" && query.action === "select" && query.filters.some((f) => f.value === TODAY);
const todaysRows = (backend) => backend.rows("attendance_records").filter((row) => row.date === TODAY);

// Each button: how to reach it, the request its run starts with (held), when the run has ended,
// and the rows it writes. The day has no attendance row yet (a failed check-in, a day of leave).
const showSignOut = (lists) => lists.showTab("tab-settings");
const showCheckOut = (lists) =>
  lists.page.evaluate(() => document.getElementById("manual-checkout-btn").classList.remove("hidden"));
const showBoth = async (lists) => {
  await showSignOut(lists);
  await showCheckOut(lists);
};
const signedOut = (lists) => lists.page.locator("#login-screen:not(.hidden)").count();
const BUTTONS = [
  {
    button: "Sign Out & Disconnect",
    selector: "#signout-btn",
    prepare: showSignOut,
    held: isTodaysLookup,
    ended: signedOut,
    written: (backend) => todaysRows(backend),
  },
  {
    button: "Check Out",
    selector: "#manual-checkout-btn",
    prepare: showCheckOut,
    held: isTodaysLookup,
    ended: async (lists) => (await lists.toasts()).length > 0,
    written: (backend) => todaysRows(backend),
  },
  // The two buttons that stamp the day, one clicked while the other's stamp is under way.
  {
    button: "Check Out, then Sign Out,",
    clicks: ["#manual-checkout-btn", "#signout-btn"],
    prepare: showBoth,
    held: isTodaysLookup,
    // The sign-out stamps the day after the check-out, on the row the check-out wrote.
    runs: 2,
    ended: async (lists) => (await signedOut(lists)) && (await lists.toasts()).length > 0,
    written: (backend) => todaysRows(backend),
  },
  {
    button: "Sign Out, then Check Out,",
    clicks: ["#signout-btn", "#manual-checkout-btn"],
    prepare: showBoth,
    held: isTodaysLookup,
    // The sign-out ends the session: the check-out neither stamps nor quits the program.
    ended: signedOut,
    outcome: async (lists) => assert.deepEqual(await lists.toasts(), []),
    written: (backend) => todaysRows(backend),
  },
  {
    button: "Submit Request of the offline-time dialog",
    selector: "#manual-submit-btn",
    prepare: async (lists) => {
      await lists.showTab("tab-logs");
      await lists.page.click("#open-manual-time-btn");
      await fill(lists.page, {
        "manual-task-name": "Site visit",
        "manual-start-time": "09:00",
        "manual-end-time": "10:30",
        "manual-reason": "Client",
      });
    },
    held: (query) => query.table === "manual_time_requests" && query.action === "insert",
    ended: async (lists) => (await lists.toasts()).some((toast) => toast.message === "Manual time request submitted!"),
    written: (backend) => backend.rows("manual_time_requests"),
  },
  {
    button: "Submit Request of the leave dialog",
    selector: "#leave-submit-btn",
    prepare: async (lists) => {
      await lists.showTab("tab-leave");
      await lists.page.click("#open-leave-modal-btn");
      await fill(lists.page, { "leave-start": "2026-12-21", "leave-end": "2026-12-22", "leave-reason": "Family" });
    },
    held: (query) => query.table === "leave_requests" && query.action === "insert",
    ended: async (lists) => (await lists.toasts()).some((toast) => toast.message === "Leave request submitted successfully!"),
    written: (backend) => backend.rows("leave_requests"),
  },
  {
    button: "Submit Report",
    selector: "#submit-issue-btn",
    prepare: async (lists) => {
      await lists.showTab("tab-report");
      await fill(lists.page, { "issue-title": "Laptop", "issue-desc": "The fan is loud." });
    },
    held: (query) => query.table === "notifications" && query.action === "insert",
    ended: async (lists) => (await lists.toasts()).some((toast) => toast.message === "Issue reported successfully."),
    written: (backend) => backend.rows("notifications"),
  },
];

for (const { button, selector, clicks, prepare, held, runs = 1, ended, outcome, written } of BUTTONS) {
  const what = clicks ? `${button} clicked together` : `a double click on ${button}`;
  test(`${what} writes its row once`, async (t) => {
    const lists = await openLists(browser, { state: { ...EMPLOYEE, isTrackingEnabled: false }, clockTime: NOW });
    t.after(() => lists.close());
    if (prepare) await prepare(lists);
    const release = lists.backend.holdEvery(held);

    if (clicks) for (const button of clicks) await lists.page.click(button);
    else await lists.page.dblclick(selector);
    await eventually(() => lists.backend.queries.some(held));
    // A query sent after both clicks: it reaches the backend after whatever the second click sent.
    await lists.page.evaluate(() =>
      window.__backendQuery({ table: "after_clicks", action: "select", columns: "*", filters: [], order: [], limit: null, single: null }),
    );
    assert.equal(lists.backend.queries.filter(held).length, 1, "the second click started nothing");
    release();
    await eventually(() => ended(lists));
    await lists.page.evaluate(() =>
      window.__backendQuery({ table: "after_end", action: "select", columns: "*", filters: [], order: [], limit: null, single: null }),
    );

    assert.equal(written(lists.backend).length, 1);
    assert.equal(lists.backend.queries.filter(held).length, runs, "each run started once");
    if (outcome) await outcome(lists);
    assert.deepEqual(lists.pageErrors, []);
  });
}

// The guard lets the next run through once a run has ended: a second report filed after the first
// one was answered is written too.
test("Submit Report files again once the previous report has been answered", async (t) => {
  const lists = await openLists(browser, { state: { ...EMPLOYEE, isTrackingEnabled: false }, clockTime: NOW });
  t.after(() => lists.close());
  await lists.showTab("tab-report");
  for (const title of ["Laptop", "Monitor"]) {
    await fill(lists.page, { "issue-title": title, "issue-desc": "It flickers." });
    await lists.page.click("#submit-issue-btn");
    await eventually(() => lists.backend.rows("notifications").some((row) => row.title.includes(title)));
  }
  assert.equal(lists.backend.rows("notifications").length, 2);
  assert.deepEqual(lists.pageErrors, []);
});

// A task's action clicked again while its first run is under way: the write is held until the
// second click has been handled; one change is written and one outcome shows.
const task = (status) => ({
  id: 1,
  name: "Report",
  status,
  employee_id: "E42",
  employee_name: "Asha Rao",
  created_at: "2026-12-01T10:00:00.000Z",
  extension_requests: null,
});
const reportCard = (page) => page.locator(".card", { hasText: "Report" });
async function requestExtension(page) {
  await reportCard(page).locator("button", { hasText: "Extend" }).click();
  await page.fill("#ext-reason", "more time");
  await page.fill("#ext-date", "2026-12-30T10:00");
  await page.click("#ext-submit-btn");
}
const TASK_ACTIONS = [
  {
    action: "Done",
    status: "active",
    clickTwice: (page) => reportCard(page).locator("button", { hasText: "Done" }).dblclick(),
    outcome: { message: "Task submitted for review!", type: "success" },
    written: (project) => project.status === "in_review",
  },
  {
    action: "Retract Submission",
    status: "in_review",
    clickTwice: (page) => reportCard(page).locator("button", { hasText: "Retract Submission" }).dblclick(),
    outcome: { message: "Submission retracted. Task is active again.", type: "info" },
    written: (project) => project.status === "active",
  },
  {
    action: "the extension request",
    status: "active",
    clickTwice: async (page) => {
      await requestExtension(page);
      await requestExtension(page);
    },
    outcome: { message: "Extension request sent.", type: "success" },
    written: (project) => project.extension_requests?.length === 1,
  },
];

for (const { action, status, clickTwice, outcome, written } of TASK_ACTIONS) {
  test(`${action} clicked again while it runs writes once and shows one outcome`, async (t) => {
    const lists = await openLists(browser, { tables: { projects: [task(status)] }, state: EMPLOYEE, clockTime: NOW });
    t.after(() => lists.close());
    lists.page.on("dialog", (dialog) => dialog.accept());
    await lists.call("fetchAndDisplayProjects", "E42");
    const isWrite = (query) => query.table === "projects" && query.action === "update";
    const release = lists.backend.holdEvery(isWrite);

    await clickTwice(lists.page);
    await eventually(() => lists.backend.queries.some(isWrite));
    await lists.page.evaluate(() =>
      window.__backendQuery({ table: "after_clicks", action: "select", columns: "*", filters: [], order: [], limit: null, single: null }),
    );
    release();
    await eventually(async () => (await lists.toasts()).length > 0);
    await lists.call("fetchAndDisplayAlerts", "E42"); // a round trip after whatever a second run would show

    assert.deepEqual(await lists.toasts(), [outcome]);
    assert.equal(lists.backend.queries.filter(isWrite).length, 1, "the second click started nothing");
    assert.ok(written(lists.backend.rows("projects")[0]));
    assert.equal(lists.backend.rows("notifications").length, 1);
    assert.deepEqual(lists.pageErrors, []);
  });
}
