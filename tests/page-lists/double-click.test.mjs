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
const BUTTONS = [
  {
    button: "Sign Out & Disconnect",
    selector: "#signout-btn",
    prepare: (lists) => lists.showTab("tab-settings"),
    held: isTodaysLookup,
    ended: (lists) => lists.page.locator("#login-screen:not(.hidden)").count(),
    written: (backend) => todaysRows(backend),
  },
  {
    button: "Check Out",
    selector: "#manual-checkout-btn",
    prepare: (lists) => lists.page.evaluate(() => document.getElementById("manual-checkout-btn").classList.remove("hidden")),
    held: isTodaysLookup,
    ended: async (lists) => (await lists.toasts()).length > 0,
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

for (const { button, selector, prepare, held, ended, written } of BUTTONS) {
  test(`a double click on ${button} writes its row once`, async (t) => {
    const lists = await openLists(browser, { state: { ...EMPLOYEE, isTrackingEnabled: false }, clockTime: NOW });
    t.after(() => lists.close());
    if (prepare) await prepare(lists);
    const release = lists.backend.holdEvery(held);

    await lists.page.dblclick(selector);
    await eventually(() => lists.backend.queries.some(held));
    // A query sent after both clicks: it reaches the backend after whatever the second click sent.
    await lists.page.evaluate(() =>
      window.__backendQuery({ table: "after_clicks", action: "select", columns: "*", filters: [], order: [], limit: null, single: null }),
    );
    assert.equal(lists.backend.queries.filter(held).length, 1, "the second click started nothing");
    release();
    await eventually(() => ended(lists));

    assert.equal(written(lists.backend).length, 1);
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
