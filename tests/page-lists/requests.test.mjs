// Leave and offline-time lists and dialogs, and the issue report.
import { test, describe, before, after } from "node:test";
import assert from "node:assert/strict";
import { launchBrowser, openLists, eventually } from "./lists-fixture.mjs";

let browser;
before(async () => (browser = await launchBrowser()));
after(async () => browser?.close());

const employee = { currentEmployeeId: "E42", currentEmployeeName: "Asha Rao", currentEmployeeDept: "Sales" };

async function fill(page, values) {
  for (const [id, value] of Object.entries(values)) await page.fill(`#${id}`, value);
}

describe("leave list", () => {
  test("merges the requests found by id and by name, newest first, undated last, as text", async (t) => {
    const lists = await openLists(browser, {
      tables: {
        leave_requests: [
          { id: 1, employee_id: "E42", employee_name: "Asha Rao", start_date: "2026-12-01", end_date: "2026-12-02", reason: "Trip", status: "approved", created_at: "2026-11-20T10:00:00Z" },
          { id: 2, employee_id: "E42", employee_name: "Asha Rao", start_date: "2026-12-20", end_date: "2026-12-20", reason: "<b>Dentist</b>", status: "pending", created_at: null },
          { id: 3, employee_id: "old-uuid", employee_name: "Asha Rao", start_date: "2026-12-24", end_date: "2026-12-26", reason: "Family", status: "rejected", created_at: "2026-12-10T10:00:00Z" },
          { id: 4, employee_id: "E7", employee_name: "Someone Else", start_date: "2026-12-24", end_date: "2026-12-26", reason: "x", status: "approved", created_at: "2026-12-11T10:00:00Z" },
        ],
      },
      state: employee,
    });
    t.after(() => lists.close());
    const release = lists.backend.hold((query) => query.table === "leave_requests");
    const drawing = lists.call("fetchAndDisplayLeaves", "E42");
    await eventually(() => lists.backend.queries.length === 1);
    assert.equal(await lists.page.locator("#leave-history-list").textContent(), "Syncing Leaves...");
    release();
    await drawing;

    const cards = lists.page.locator("#leave-history-list .card");
    assert.deepEqual(await cards.locator(".card-title").allTextContents(), [
      "📅 2026-12-24 to 2026-12-26",
      "📅 2026-12-01 to 2026-12-02",
      "📅 2026-12-20 to 2026-12-20",
    ]);
    assert.equal(await cards.nth(2).locator(".card-subtitle").textContent(), "<b>Dentist</b>");
    assert.equal(await cards.nth(1).locator(".card-header > div > div").nth(2).textContent(), "Applied on 20 Nov 2026");
    assert.equal(await cards.nth(2).locator(".card-header > div > div").count(), 2, "no applied line without created_at");
    const tags = await cards.locator(".status-tag").evaluateAll((nodes) => nodes.map((n) => [n.textContent, n.className]));
    assert.deepEqual(tags, [
      ["REJECTED", "status-tag status-failed"],
      ["APPROVED", "status-tag status-done"],
      ["PENDING", "status-tag status-active"],
    ]);

    // Later drawings keep the cards until the answer arrives.
    const releaseLater = lists.backend.hold(() => true);
    const redrawing = lists.call("fetchAndDisplayLeaves", "E42");
    await eventually(() => lists.backend.queries.length === 3);
    assert.equal(await cards.count(), 3);
    releaseLater();
    await redrawing;
  });

  test("a refused query or a thrown failure shows the failure text, never the empty text", async (t) => {
    const lists = await openLists(browser, { state: { ...employee, currentEmployeeName: null } });
    t.after(() => lists.close());
    lists.backend.fail((query) => query.table === "leave_requests");
    await lists.call("fetchAndDisplayLeaves", "E42");
    assert.equal(lists.backend.queries.length, 1, "no name, no second query");
    assert.equal(await lists.text("#leave-history-list"), "Could not load leave history.");

    await lists.set({ currentEmployeeName: "Asha Rao" });
    lists.backend.faults = [];
    lists.backend.fail((query) => query.filters.some((f) => f.column === "employee_name"));
    await lists.call("fetchAndDisplayLeaves", "E42");
    assert.equal(await lists.text("#leave-history-list"), "Could not load leave history.");

    lists.backend.faults = [];
    lists.backend.fail(() => true, { thrown: "network down" });
    await lists.call("fetchAndDisplayLeaves", "E42");
    assert.equal(await lists.text("#leave-history-list"), "Could not load leave history.");
    assert.ok(lists.consoleLines.some((line) => line.startsWith("Failed to load leaves:")));
  });
});

describe("work logs list", () => {
  test("shows the employee's offline periods newest first with local times and minutes", async (t) => {
    const lists = await openLists(browser, {
      timezoneId: "Asia/Kolkata",
      tables: {
        manual_time_requests: [
          { id: 1, employee_id: "E42", task_name: "Field visit", start_time: "2026-12-17T03:30:00.000Z", end_time: "2026-12-17T05:00:00.000Z", duration_seconds: 5400, reason: "Client <site>", status: "approved", created_at: "2026-12-17T06:00:00Z" },
          { id: 2, employee_id: "E42", task_name: "Call", start_time: "2026-12-18T04:30:00.000Z", end_time: "2026-12-18T04:50:00.000Z", duration_seconds: 1230, reason: "r", status: "pending", created_at: "2026-12-18T06:00:00Z" },
          { id: 3, employee_id: "E7", task_name: "Not mine", start_time: "2026-12-18T04:30:00.000Z", end_time: "2026-12-18T04:50:00.000Z", duration_seconds: 1200, reason: "r", status: "pending", created_at: "2026-12-19T06:00:00Z" },
        ],
      },
      state: employee,
    });
    t.after(() => lists.close());
    const release = lists.backend.hold(() => true);
    const drawing = lists.call("fetchAndDisplayWorkLogs", "E42");
    await eventually(() => lists.backend.queries.length === 1);
    assert.equal(await lists.page.locator("#work-logs-list").textContent(), "Syncing Logs...");
    release();
    await drawing;

    const cards = lists.page.locator("#work-logs-list .card");
    assert.deepEqual(await cards.locator(".card-title").allTextContents(), ["Call", "Field visit"]);
    assert.deepEqual(await cards.locator(".card-subtitle").allTextContents(), [
      "10:00 AM - 10:20 AM (21 mins)",
      "09:00 AM - 10:30 AM (90 mins)",
    ]);
    assert.equal(await cards.nth(1).locator(".card-header > div > div").nth(2).textContent(), "Client <site>");
    assert.deepEqual(await cards.locator(".status-tag").allTextContents(), ["PENDING", "APPROVED"]);
  });

  test("a refused query, no rows and a thrown failure each have their own text", async (t) => {
    const lists = await openLists(browser, { state: employee });
    t.after(() => lists.close());
    await lists.call("fetchAndDisplayWorkLogs", "E42");
    assert.equal(await lists.text("#work-logs-list"), "No manual logs submitted.");
    lists.backend.fail(() => true, { error: { message: 'relation "manual_time_requests" does not exist' } });
    await lists.call("fetchAndDisplayWorkLogs", "E42");
    assert.equal(await lists.text("#work-logs-list"), "No logs found. (Table may not exist)");
    lists.backend.faults = [];
    lists.backend.fail(() => true, { thrown: "network down" });
    await lists.call("fetchAndDisplayWorkLogs", "E42");
    assert.equal(await lists.text("#work-logs-list"), "Could not load work logs.");
  });
});

describe("leave dialog", () => {
  test("refuses incomplete, past and reversed requests and keeps the dialog open (India date decides)", async (t) => {
    // 20:00 UTC on 1 May is already 2 May in India.
    const lists = await openLists(browser, { state: employee, clockTime: new Date("2026-05-01T20:00:00Z") });
    t.after(() => lists.close());
    const { page } = lists;
    await lists.showTab("tab-leave");
    await page.click("#open-leave-modal-btn");
    const cases = [
      [{ "leave-start": "", "leave-end": "2026-05-05", "leave-reason": "Trip" }, "Please fill in all fields."],
      [{ "leave-start": "2026-05-04", "leave-end": "2026-05-05", "leave-reason": "   " }, "Please fill in all fields."],
      [{ "leave-start": "2026-05-02", "leave-end": "2026-05-05", "leave-reason": "Trip" }, "Leave can only be requested for future dates. You cannot apply for today or past dates."],
      [{ "leave-start": "2026-04-30", "leave-end": "2026-05-05", "leave-reason": "Trip" }, "Leave can only be requested for future dates. You cannot apply for today or past dates."],
      [{ "leave-start": "2026-05-06", "leave-end": "2026-05-05", "leave-reason": "Trip" }, "Start date must be before end date."],
    ];
    for (const [values, message] of cases) {
      await fill(page, values);
      await page.click("#leave-submit-btn");
      const toasts = await lists.toasts();
      assert.deepEqual(toasts.at(-1), { message, type: "error" }, JSON.stringify(values));
    }
    assert.equal(lists.backend.queries.length, 0);
    assert.equal(await page.locator("#leave-modal.hidden").count(), 0);
    assert.equal(await page.inputValue("#leave-start"), "2026-05-06");
  });

  test("a stored one-day request closes and empties the dialog, informs HR and comes first in the list", async (t) => {
    const lists = await openLists(browser, {
      state: employee,
      clockTime: new Date("2026-05-01T10:00:00Z"),
      tables: {
        leave_requests: [
          { id: 1, employee_id: "E42", employee_name: "Asha Rao", start_date: "2026-04-01", end_date: "2026-04-01", reason: "Old", status: "approved", created_at: "2026-03-20T10:00:00Z" },
        ],
      },
    });
    t.after(() => lists.close());
    const { page } = lists;
    await lists.showTab("tab-leave");
    await page.click("#open-leave-modal-btn");
    await fill(page, { "leave-start": "2026-05-02", "leave-end": "2026-05-02", "leave-reason": "  Wedding  " });
    const release = lists.backend.hold((query) => query.action === "insert");
    await page.click("#leave-submit-btn");
    await eventually(() => lists.backend.queries.length === 1);
    assert.equal(await page.textContent("#leave-submit-btn"), "Submitting...");
    assert.equal(await page.isDisabled("#leave-submit-btn"), true);
    release();
    await eventually(async () => (await lists.page.locator("#leave-history-list .card").count()) === 2);

    const [stored] = lists.backend.rows("leave_requests").slice(-1);
    assert.deepEqual(
      { ...stored, id: undefined, created_at: undefined },
      { id: undefined, created_at: undefined, employee_id: "E42", employee_name: "Asha Rao", start_date: "2026-05-02", end_date: "2026-05-02", reason: "Wedding", status: "pending" },
    );
    const [note] = lists.backend.rows("notifications");
    assert.deepEqual({ type: note.type, title: note.title, message: note.message }, {
      type: "warning",
      title: "New Leave Request: Asha Rao",
      message: "Asha Rao has submitted a leave request from 2026-05-02 to 2026-05-02. Reason: Wedding",
    });
    assert.deepEqual((await lists.toasts()).at(-1), { message: "Leave request submitted successfully!", type: "success" });
    assert.equal(await page.locator("#leave-modal.hidden").count(), 1);
    for (const id of ["leave-start", "leave-end", "leave-reason"]) assert.equal(await page.inputValue(`#${id}`), "");
    assert.equal(await page.textContent("#leave-submit-btn"), "Submit Request");
    assert.equal(await page.isDisabled("#leave-submit-btn"), false);
    const first = page.locator("#leave-history-list .card").first();
    assert.equal(await first.locator(".card-title").textContent(), "📅 2026-05-02 to 2026-05-02");
    assert.equal(await first.locator(".status-tag").getAttribute("class"), "status-tag status-active");
  });

  test("without a name HR sees the id; a refused insert keeps the dialog; a refused HR notice does not matter", async (t) => {
    const lists = await openLists(browser, {
      state: { ...employee, currentEmployeeName: null },
      clockTime: new Date("2026-05-01T10:00:00Z"),
    });
    t.after(() => lists.close());
    const { page } = lists;
    await lists.showTab("tab-leave");
    await page.click("#open-leave-modal-btn");
    await fill(page, { "leave-start": "2026-05-03", "leave-end": "2026-05-04", "leave-reason": "Trip" });

    lists.backend.fail((query) => query.table === "leave_requests", { error: { message: "new row violates policy" } });
    await page.click("#leave-submit-btn");
    await eventually(async () => (await lists.toasts()).length === 1);
    assert.deepEqual(await lists.toasts(), [{ message: "new row violates policy", type: "error" }]);
    assert.equal(await page.locator("#leave-modal.hidden").count(), 0);
    assert.equal(await page.inputValue("#leave-reason"), "Trip");
    assert.equal(await page.isDisabled("#leave-submit-btn"), false);

    lists.backend.faults = [];
    lists.backend.fail((query) => query.table === "notifications");
    await page.click("#leave-submit-btn");
    await eventually(async () => (await lists.toasts()).length === 2);
    assert.deepEqual((await lists.toasts())[1], { message: "Leave request submitted successfully!", type: "success" });
    const [note] = lists.backend.queriesOf("notifications", "insert");
    assert.equal(note.values.title, "New Leave Request: E42");
    assert.match(note.values.message, /^Employee has submitted a leave request from 2026-05-03 to 2026-05-04\./);
  });

  test("Cancel hides and empties the dialog; reopening shows it empty", async (t) => {
    const lists = await openLists(browser, { state: employee });
    t.after(() => lists.close());
    const { page } = lists;
    await lists.showTab("tab-leave");
    await page.click("#open-leave-modal-btn");
    await fill(page, { "leave-start": "2026-05-03", "leave-reason": "Trip" });
    await page.click("#leave-cancel-btn");
    assert.equal(await page.locator("#leave-modal.hidden").count(), 1);
    await page.click("#open-leave-modal-btn");
    assert.equal(await page.inputValue("#leave-reason"), "");
  });
});

describe("offline-time dialog", () => {
  test("stores today's local period in UTC with its duration, and tells HR the hours", async (t) => {
    const lists = await openLists(browser, {
      state: employee,
      timezoneId: "Asia/Kolkata",
      clockTime: new Date("2026-12-17T15:00:00+05:30"),
    });
    t.after(() => lists.close());
    const { page } = lists;
    await lists.showTab("tab-logs");
    const periods = [
      ["09:00", "10:30", 5400, "1.5", "2026-12-17T03:30:00.000Z", "2026-12-17T05:00:00.000Z"],
      ["09:00", "11:00", 7200, "2", "2026-12-17T03:30:00.000Z", "2026-12-17T05:30:00.000Z"],
      ["10:00", "10:20", 1200, "0.3", "2026-12-17T04:30:00.000Z", "2026-12-17T04:50:00.000Z"],
      ["10:00", "10:03", 180, "0.1", "2026-12-17T04:30:00.000Z", "2026-12-17T04:33:00.000Z"],
      ["23:00", "23:59", 3540, "1", "2026-12-17T17:30:00.000Z", "2026-12-17T18:29:00.000Z"],
    ];
    for (const [start, end, seconds, hours, startIso, endIso] of periods) {
      await page.click("#open-manual-time-btn");
      await fill(page, {
        "manual-task-name": " Field Research ",
        "manual-start-time": start,
        "manual-end-time": end,
        "manual-reason": " Site visit ",
      });
      const toastsBefore = (await lists.toasts()).length;
      await page.click("#manual-submit-btn");
      await eventually(async () => (await lists.toasts()).length > toastsBefore);
      const stored = lists.backend.rows("manual_time_requests").at(-1);
      assert.deepEqual(
        [stored.start_time, stored.end_time, stored.duration_seconds, stored.task_name, stored.reason, stored.status, stored.employee_name],
        [startIso, endIso, seconds, "Field Research", "Site visit", "pending", "Asha Rao"],
      );
      assert.equal(
        lists.backend.rows("notifications").at(-1).message,
        `Employee Asha Rao requested ${hours}h manual time for Field Research.`,
      );
      assert.equal(await page.locator("#manual-time-modal.hidden").count(), 1);
      assert.equal(await page.inputValue("#manual-task-name"), "");
    }
    assert.deepEqual((await lists.toasts()).at(-1), { message: "Manual time request submitted!", type: "success" });
    await eventually(async () => (await lists.page.locator("#work-logs-list .card").count()) === periods.length);
  });

  test("refuses incomplete periods and periods that do not move forward within the day", async (t) => {
    const lists = await openLists(browser, { state: employee });
    t.after(() => lists.close());
    const { page } = lists;
    await lists.showTab("tab-logs");
    await page.click("#open-manual-time-btn");
    const cases = [
      [{ "manual-task-name": "  ", "manual-start-time": "09:00", "manual-end-time": "10:00", "manual-reason": "r" }, "Please fill in all fields."],
      [{ "manual-task-name": "Task", "manual-start-time": "22:00", "manual-end-time": "01:00", "manual-reason": "r" }, "End time must be after start time."],
      [{ "manual-task-name": "Task", "manual-start-time": "10:00", "manual-end-time": "10:00", "manual-reason": "r" }, "End time must be after start time."],
    ];
    for (const [values, message] of cases) {
      await fill(page, values);
      await page.click("#manual-submit-btn");
      assert.deepEqual((await lists.toasts()).at(-1), { message, type: "error" });
    }
    assert.equal(lists.backend.queries.length, 0);

    lists.backend.fail((query) => query.table === "manual_time_requests");
    await fill(page, { "manual-start-time": "09:00", "manual-end-time": "10:00" });
    await page.click("#manual-submit-btn");
    await eventually(async () => (await lists.toasts()).length === 4);
    assert.deepEqual((await lists.toasts()).at(-1), { message: "Failed to submit request.", type: "error" });
    assert.equal(await page.locator("#manual-time-modal.hidden").count(), 0);
    assert.equal(lists.backend.queriesOf("notifications", "insert").length, 0);
  });
});

describe("issue report", () => {
  test("blank fields send nothing; a stored report empties the form; a refused one keeps it", async (t) => {
    const lists = await openLists(browser, { state: employee });
    t.after(() => lists.close());
    const { page } = lists;
    await lists.showTab("tab-report");

    await fill(page, { "issue-title": "Printer", "issue-desc": "   " });
    await page.click("#submit-issue-btn");
    assert.deepEqual(await lists.toasts(), [{ message: "Please provide both a title and description.", type: "error" }]);
    assert.equal(lists.backend.queries.length, 0);

    lists.backend.fail(() => true);
    await fill(page, { "issue-title": " Printer ", "issue-desc": " Jams <always> " });
    await page.click("#submit-issue-btn");
    await eventually(async () => (await lists.toasts()).length === 2);
    assert.deepEqual((await lists.toasts())[1], { message: "Failed to submit issue.", type: "error" });
    assert.equal(await page.inputValue("#issue-title"), " Printer ");

    lists.backend.faults = [];
    await page.click("#submit-issue-btn");
    await eventually(async () => (await lists.toasts()).length === 3);
    assert.deepEqual((await lists.toasts())[2], { message: "Issue reported successfully.", type: "success" });
    assert.equal(await page.inputValue("#issue-title"), "");
    assert.equal(await page.inputValue("#issue-desc"), "");
    const note = lists.backend.rows("notifications").at(-1);
    assert.deepEqual([note.type, note.title, note.message], [
      "warning",
      "Issue Reported: Printer",
      "Employee Asha Rao reported an issue: Jams <always>",
    ]);
  });
});
