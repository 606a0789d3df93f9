// The Tasks tab: listing, new-task notice, countdowns, clearing and the task actions.
import { test, describe, before, after } from "node:test";
import assert from "node:assert/strict";
import { launchBrowser, openLists, eventually } from "./lists-fixture.mjs";

let browser;
before(async () => (browser = await launchBrowser()));
after(async () => browser?.close());

const employee = { currentEmployeeId: "E42", currentEmployeeName: "Asha Rao", currentEmployeeDept: "Sales" };

function task(id, fields = {}) {
  return {
    id,
    name: `Task ${id}`,
    description: null,
    status: "active",
    deadline: null,
    employee_id: "E42",
    employee_name: "Asha Rao",
    created_at: `2026-12-${String(id).padStart(2, "0")}T10:00:00.000Z`,
    extension_requests: null,
    ...fields,
  };
}

const cardTitles = (lists) => lists.page.locator("#projects-list .card .card-title").allTextContents();

describe("task list", () => {
  test("merges tasks by id and name, newest first, with team lines, deadlines and actions by status", async (t) => {
    const lists = await openLists(browser, {
      timezoneId: "Asia/Kolkata",
      tables: {
        projects: [
          task(1, { name: "Launch <b>site</b>", description: "Ship it", deadline: "2026-12-20T12:30:00.000Z" }),
          task(2, { status: "in_review", employee_id: "old-id", created_at: null }),
          task(3, { status: "failed", deadline: "2026-12-10T04:00:00.000Z" }),
          task(4, { status: "done" }),
          task(5, { status: "archived" }),
          task(6, { name: "Launch <b>site</b>", employee_id: "E7", employee_name: "Ravi" }),
          task(7, { name: "Launch <b>site</b>", employee_id: "E8", employee_name: "" }),
        ],
      },
      state: employee,
      clockTime: new Date("2026-12-18T10:00:00Z"),
    });
    t.after(() => lists.close());
    await lists.call("fetchAndDisplayProjects", "E42");

    assert.deepEqual(await cardTitles(lists), ["Task 5", "Task 4", "Task 3", "Launch <b>site</b>", "Task 2"]);
    const cards = lists.page.locator("#projects-list .card");
    const launch = cards.nth(3);
    assert.equal(await launch.locator(".card-subtitle").textContent(), "Ship it");
    assert.match(await launch.locator(".card-header").textContent(), /Team: Asha Rao, Ravi/);
    assert.equal(await cards.nth(0).locator(".card-subtitle").textContent(), "No description");
    assert.doesNotMatch(await cards.nth(0).locator(".card-header").textContent(), /Team:/);
    assert.equal(await launch.locator(".task-deadline-badge").textContent(), "Deadline:20 Dec 2026, 06:00 pm");
    assert.equal(await cards.nth(0).locator(".task-deadline-badge").textContent(), "No deadline set");
    assert.equal(
      await cards.nth(2).locator(".task-deadline-badge span").last().evaluate((n) => n.style.color),
      "rgb(239, 68, 68)",
    );

    const statusTags = await cards.locator(".status-tag").evaluateAll((nodes) => nodes.map((n) => [n.textContent, n.className]));
    assert.deepEqual(statusTags, [
      ["ARCHIVED", "status-tag status-active"],
      ["DONE", "status-tag status-done"],
      ["FAILED", "status-tag status-failed"],
      ["ACTIVE", "status-tag status-active"],
      ["IN_REVIEW", "status-tag status-active"],
    ]);
    const boxes = await cards.locator(".countdown-box").evaluateAll((nodes) => nodes.map((n) => [n.textContent, n.classList.contains("countdown-urgent")]));
    assert.deepEqual(boxes, [
      ["Deadline Passed", false],
      ["✓ Task Completed", false],
      ["✕ Deadline Missed", true],
      ["2d 2h 30m 0s remaining", false],
      ["⏳ Submission Under Review", false],
    ]);
    const actions = [];
    for (let i = 0; i < 5; i++) actions.push(await cards.nth(i).locator("button.action-btn").allTextContents());
    assert.deepEqual(actions.map((labels) => labels.map((label) => label.trim())), [
      [],
      [],
      ["Request Extension"],
      ["Done", "Extend"],
      ["Retract Submission"],
    ]);
    assert.match(await cards.nth(4).textContent(), /Your submission is under review by the admin\. You will be notified once a decision is made\./);
    assert.equal(await cards.nth(1).locator('button[title="Clear completed assignment"]').count(), 1);
    assert.equal(await lists.page.locator("#clear-assignments-history-btn").evaluate((n) => n.style.display), "inline-block");

    const teamQuery = lists.backend.queries.find((query) => query.columns === "name, employee_name");
    assert.deepEqual(teamQuery.filters[0], {
      op: "in",
      column: "name",
      value: '("Task 5","Task 4","Task 3","Launch <b>site</b>","Task 2")',
    });
  });

  test("a task found by id and by name is listed once, with the name query's copy", async (t) => {
    const lists = await openLists(browser, { tables: { projects: [task(1, { description: "before" })] }, state: employee });
    t.after(() => lists.close());
    const release = lists.backend.hold((query) => query.filters.some((f) => f.column === "employee_name"));
    const fetching = lists.call("fetchAndDisplayProjects", "E42");
    await eventually(() => lists.backend.queries.length === 2);
    lists.backend.rows("projects")[0].description = "after";
    release();
    await fetching;
    assert.deepEqual(await cardTitles(lists), ["Task 1"]);
    assert.equal(await lists.text("#projects-list .card-subtitle"), "after");
  });

  test("a refused task query shows the failure text, never an empty list; a refused team lookup drops the team lines", async (t) => {
    const lists = await openLists(browser, {
      tables: { projects: [task(1), task(2, { employee_id: "other" }), task(3, { name: "Task 1", employee_id: "E9", employee_name: "Ravi" })] },
      state: employee,
    });
    t.after(() => lists.close());
    for (const column of ["employee_id", "employee_name"]) {
      lists.backend.faults = [];
      lists.backend.fail((query) => query.filters.some((f) => f.column === column));
      await lists.call("fetchAndDisplayProjects", "E42");
      assert.equal(await lists.text("#projects-list"), "Could not load tasks.", column);
    }
    assert.equal(lists.consoleLines.filter((line) => line.startsWith("Failed to load projects:")).length, 2);

    lists.backend.faults = [];
    lists.backend.fail((query) => query.columns === "name, employee_name");
    await lists.call("fetchAndDisplayProjects", "E42");
    assert.deepEqual(await cardTitles(lists), ["Task 2", "Task 1"]);
    assert.doesNotMatch(await lists.text("#projects-list"), /Team:/);
  });

  test("without a client or an employee id the list says no tasks are assigned", async (t) => {
    const lists = await openLists(browser, { tables: { projects: [task(1)] }, state: { currentEmployeeId: null } });
    t.after(() => lists.close());
    await lists.call("fetchAndDisplayProjects", null);
    assert.equal(await lists.text("#projects-list"), "No active tasks assigned.");
    assert.deepEqual(lists.backend.queries, []);
  });

  test("an unchanged poll leaves the cards alone; a failure shows the error text and the next fetch redraws", async (t) => {
    const lists = await openLists(browser, { tables: { projects: [task(1)] }, state: employee });
    t.after(() => lists.close());
    await lists.call("fetchAndDisplayProjects", "E42");
    await lists.page.evaluate(() => (document.querySelector("#projects-list .card").dataset.marked = "1"));
    await lists.call("fetchAndDisplayProjects", "E42");
    assert.equal(await lists.page.locator("#projects-list .card[data-marked]").count(), 1);

    lists.backend.fail(() => true, { thrown: "network down" });
    await lists.call("fetchAndDisplayProjects", "E42");
    assert.equal(await lists.text("#projects-list"), "Could not load tasks.");
    assert.ok(lists.consoleLines.some((line) => line.startsWith("Failed to load projects:")));
    lists.backend.faults = [];
    await lists.call("fetchAndDisplayProjects", "E42");
    assert.deepEqual(await cardTitles(lists), ["Task 1"]);

    lists.backend.tables.projects = [];
    await lists.call("fetchAndDisplayProjects", "E42");
    assert.equal(await lists.text("#projects-list"), "No active tasks assigned.");
    lists.backend.fail(() => true, { thrown: "network down" });
    await lists.call("fetchAndDisplayProjects", "E42");
    lists.backend.faults = [];
    await lists.call("fetchAndDisplayProjects", "E42");
    assert.equal(await lists.text("#projects-list"), "No active tasks assigned.", "an empty list after an error is drawn again");
  });
});

describe("new-task notice", () => {
  test("the first fetch is silent; later new tasks bring one notice naming the last new one in the list", async (t) => {
    const lists = await openLists(browser, { tables: { projects: [task(1), task(2)] }, state: employee });
    t.after(() => lists.close());
    const notifications = () => lists.agentCalls.filter((call) => call.command === "show_notification").map((call) => call.args);

    await lists.call("fetchAndDisplayProjects", "E42");
    assert.deepEqual(await lists.toasts(), []);

    lists.backend.rows("projects").push(task(5), task(3, { name: "" }), task(4));
    await lists.call("fetchAndDisplayProjects", "E42");
    await lists.call("fetchAndDisplayProjects", "E42");
    assert.deepEqual(await lists.toasts(), [{ message: "📌 New Task Assigned: ", type: "info" }]);
    assert.deepEqual(notifications(), [{ title: "New Task Assigned", body: 'You have been assigned: "New Project"' }]);

    lists.backend.rows("projects").push(task(6));
    await lists.call("fetchAndDisplayProjects", "E42");
    assert.deepEqual((await lists.toasts()).at(-1), { message: "📌 New Task Assigned: Task 6", type: "info" });
    assert.deepEqual(notifications().at(-1), { title: "New Task Assigned", body: 'You have been assigned: "Task 6"' });
  });

  test("an employee who had no tasks gets no notice for the first one; overlapping fetches announce once", async (t) => {
    const lists = await openLists(browser, { state: employee });
    t.after(() => lists.close());
    await lists.call("fetchAndDisplayProjects", "E42");
    lists.backend.rows("projects").push(task(1));
    await lists.call("fetchAndDisplayProjects", "E42");
    assert.deepEqual(await lists.toasts(), []);

    lists.backend.rows("projects").push(task(2));
    const release = lists.backend.hold((query) => query.filters.some((f) => f.column === "employee_id"));
    const slow = lists.call("fetchAndDisplayProjects", "E42");
    await eventually(() => lists.backend.holds.length === 0);
    await lists.call("fetchAndDisplayProjects", "E42");
    release();
    await slow;
    assert.equal((await lists.toasts()).length, 1);
  });
});

describe("task fetches at the edges", () => {
  const notices = async (lists) => (await lists.toasts()).filter((toast) => toast.message.startsWith("📌"));

  test("a failed fetch keeps the known tasks, so a task added meanwhile is still announced", async (t) => {
    const lists = await openLists(browser, { tables: { projects: [task(1)] }, state: employee });
    t.after(() => lists.close());
    await lists.call("fetchAndDisplayProjects", "E42");
    lists.backend.fail(() => true);
    await lists.call("fetchAndDisplayProjects", "E42");
    lists.backend.faults = [];
    lists.backend.rows("projects").push(task(2));
    await lists.call("fetchAndDisplayProjects", "E42");
    assert.deepEqual(await notices(lists), [{ message: "📌 New Task Assigned: Task 2", type: "info" }]);
  });

  test("a stored cleared history that is not JSON reads as empty: the tasks still load, clearing still works", async (t) => {
    const lists = await openLists(browser, {
      tables: { projects: [task(1, { status: "done" }), task(2)] },
      state: employee,
      storage: { clearedProjectHistory: "[not json" },
    });
    t.after(() => lists.close());
    await lists.call("fetchAndDisplayProjects", "E42");
    assert.deepEqual(await cardTitles(lists), ["Task 2", "Task 1"]);
    await lists.call("clearAssignmentsHistory");
    await eventually(async () => (await cardTitles(lists)).length === 1);
    assert.deepEqual(JSON.parse(await lists.storage("clearedProjectHistory")), ["1"]);
  });

  test("an answer older than one already applied is dropped: no repeated notice, no stale list", async (t) => {
    const lists = await openLists(browser, { tables: { projects: [task(1)] }, state: employee });
    t.after(() => lists.close());
    await lists.call("fetchAndDisplayProjects", "E42");
    lists.backend.rows("projects").push(task(2));
    // The older fetch reads the table with task 2, then waits; the newer one sees task 2 removed again.
    const release = lists.backend.hold((query) => query.columns === "name, employee_name");
    const older = lists.call("fetchAndDisplayProjects", "E42");
    await eventually(() => lists.backend.holds.length === 0);
    lists.backend.rows("projects").pop();
    lists.backend.rows("projects")[0].description = "newer";
    await lists.call("fetchAndDisplayProjects", "E42");
    release();
    await older;
    assert.deepEqual(await cardTitles(lists), ["Task 1"]);
    assert.equal(await lists.text("#projects-list .card-subtitle"), "newer");
    assert.deepEqual(await notices(lists), []);
    assert.deepEqual((await lists.state()).knownProjectIds, [1]);
  });

  test("another employee signing in starts from an empty task memory and empty lists", async (t) => {
    const lists = await openLists(browser, {
      tables: { projects: [task(1), task(2, { employee_id: "E7", employee_name: "Ravi" })] },
      state: employee,
    });
    t.after(() => lists.close());
    await lists.call("showSuccessScreen", "Asha Rao", "E42", "Sales");
    await eventually(async () => (await cardTitles(lists)).length === 1);
    // The next employee's fetch is held: until it answers, nothing of Asha's may show.
    const release = lists.backend.hold((query) => query.table === "projects" && query.filters.some((f) => f.value === "E7"));
    await lists.call("showSuccessScreen", "Ravi", "E7", "Ops");
    assert.deepEqual(await cardTitles(lists), []);
    assert.equal(await lists.text("#projects-list"), "Syncing tasks...");
    release();
    await eventually(async () => (await cardTitles(lists)).length === 1);
    assert.deepEqual(await cardTitles(lists), ["Task 2"]);
    assert.deepEqual(await notices(lists), []);

    // The same employee again keeps the memory: a new task is announced.
    lists.backend.rows("projects").push(task(3, { employee_id: "E7", employee_name: "Ravi" }));
    await lists.call("showSuccessScreen", "Ravi", "E7", "Ops");
    await eventually(async () => (await notices(lists)).length === 1);
    assert.deepEqual(await notices(lists), [{ message: "📌 New Task Assigned: Task 3", type: "info" }]);
  });

  test("redrawing the list stops the countdown timers of the removed cards", async (t) => {
    const lists = await openLists(browser, {
      tables: { projects: [task(1, { deadline: "2026-12-20T00:00:00Z" }), task(2, { deadline: "2026-12-21T00:00:00Z" })] },
      state: employee,
      clockTime: new Date("2026-12-18T10:00:00Z"),
    });
    t.after(() => lists.close());
    const liveTimers = () =>
      lists.page.evaluate(() => {
        let count = 0;
        for (const timer of window.__page.state.tasks.timers.values()) count += timer ? 1 : 0;
        return count;
      });
    await lists.page.evaluate(() => {
      window.__clearedTimers = 0;
      const clear = window.clearInterval;
      window.clearInterval = (id) => {
        window.__clearedTimers += 1;
        return clear(id);
      };
    });
    await lists.call("fetchAndDisplayProjects", "E42");
    assert.equal(await liveTimers(), 2);
    lists.backend.rows("projects").shift();
    await lists.call("fetchAndDisplayProjects", "E42");
    assert.equal(await liveTimers(), 1);
    assert.equal(await lists.page.evaluate(() => window.__clearedTimers), 2, "both old timers stopped before the redraw");
  });
});

describe("countdown", () => {
  test("counts down each second, turns urgent under a day, and stops at the deadline", async (t) => {
    const lists = await openLists(browser, {
      tables: {
        projects: [
          task(1, { deadline: "2026-12-17T10:00:05.000Z" }), // 7 s ahead
          task(2, { deadline: "2026-12-18T10:00:00.000Z" }), // 24 h 0 m 2 s ahead
        ],
      },
      state: employee,
    });
    t.after(() => lists.close());
    await lists.page.clock.install({ time: new Date("2026-12-17T09:00:00Z") });
    await lists.page.clock.pauseAt(new Date("2026-12-17T09:59:58Z"));
    await lists.call("fetchAndDisplayProjects", "E42");
    const boxes = () =>
      lists.page.locator(".countdown-box").evaluateAll((nodes) => nodes.map((n) => [n.textContent, n.classList.contains("countdown-urgent")]));

    assert.deepEqual(await boxes(), [
      ["1d 0h 0m 2s remaining", false],
      ["0d 0h 0m 7s remaining", true],
    ]);
    await lists.page.clock.runFor(3000);
    assert.deepEqual(await boxes(), [
      ["0d 23h 59m 59s remaining", true],
      ["0d 0h 0m 4s remaining", true],
    ]);
    await lists.page.clock.runFor(4000);
    assert.deepEqual((await boxes())[1], ["Deadline Passed", true]);
    await lists.page.clock.runFor(5000);
    assert.deepEqual((await boxes())[1], ["Deadline Passed", true]);
    assert.equal((await boxes())[0][0], "0d 23h 59m 50s remaining");
    const actions = await lists.page.locator(".card").nth(1).locator("button.action-btn").allTextContents();
    assert.deepEqual(actions.map((label) => label.trim()), ["Done", "Extend"], "an expired task keeps its actions");
  });

  test("writes the remaining time in days, hours, minutes and seconds", async (t) => {
    const lists = await openLists(browser);
    t.after(() => lists.close());
    const cases = [
      [((1 * 24 + 2) * 3600 + 3 * 60 + 4) * 1000, "1d 2h 3m 4s remaining"],
      [999, "0d 0h 0m 0s remaining"],
      [(23 * 3600 + 59 * 60) * 1000, "0d 23h 59m 0s remaining"],
      [40 * 86400 * 1000 + 1500, "40d 0h 0m 1s remaining"],
    ];
    const texts = await lists.page.evaluate((rows) => rows.map(([ms]) => window.__page.functions.formatRemainingTime(ms)), cases);
    assert.deepEqual(texts, cases.map(([, text]) => text));
  });
});

describe("clearing completed tasks", () => {
  test("Clear History hides shown done tasks; a task HR reopens comes back and leaves the history", async (t) => {
    const lists = await openLists(browser, {
      tables: { projects: [task(1, { status: "done" }), task(2, { status: "done" }), task(3)] },
      state: employee,
      storage: { clearedProjectHistory: JSON.stringify(["99"]) },
    });
    t.after(() => lists.close());
    await lists.call("fetchAndDisplayProjects", "E42");
    await lists.call("clearAssignmentsHistory");
    await eventually(async () => (await cardTitles(lists)).length === 1);
    assert.deepEqual(await cardTitles(lists), ["Task 3"]);
    assert.deepEqual(JSON.parse(await lists.storage("clearedProjectHistory")), ["99", "2", "1"]);
    assert.equal(await lists.page.locator("#clear-assignments-history-btn").evaluate((n) => n.style.display), "none");
    assert.deepEqual(await lists.toasts(), [{ message: "Completed assignments cleared.", type: "success" }]);

    lists.backend.rows("projects")[1].status = "active";
    await lists.call("fetchAndDisplayProjects", "E42");
    assert.deepEqual(await cardTitles(lists), ["Task 3", "Task 2"]);
    assert.deepEqual(JSON.parse(await lists.storage("clearedProjectHistory")), ["99", "1"]);
  });

  test("the × of one done task clears just that task", async (t) => {
    const lists = await openLists(browser, {
      tables: { projects: [task(1, { status: "done" }), task(2, { status: "done" })] },
      state: employee,
    });
    t.after(() => lists.close());
    await lists.call("fetchAndDisplayProjects", "E42");
    await lists.page.locator(".card", { hasText: "Task 1" }).locator('button[title="Clear completed assignment"]').click();
    await eventually(async () => (await cardTitles(lists)).length === 1);
    assert.deepEqual(await cardTitles(lists), ["Task 2"]);
    assert.deepEqual(JSON.parse(await lists.storage("clearedProjectHistory")), ["1"]);
    assert.deepEqual(await lists.toasts(), [{ message: "Completed assignment cleared.", type: "info" }]);
  });
});

describe("task actions", () => {
  test("Done submits the task for review and tells HR its name; a refused update sends nothing", async (t) => {
    const lists = await openLists(browser, { tables: { projects: [task(1, { name: "Report" }), task(2)] }, state: employee });
    t.after(() => lists.close());
    await lists.call("fetchAndDisplayProjects", "E42");
    await lists.page.locator(".card", { hasText: "Report" }).locator("button", { hasText: "Done" }).click();
    await eventually(async () => (await lists.toasts()).length === 1);
    assert.deepEqual(await lists.toasts(), [{ message: "Task submitted for review!", type: "success" }]);
    assert.equal(lists.backend.rows("projects")[0].status, "in_review");
    const note = lists.backend.rows("notifications")[0];
    assert.deepEqual([note.type, note.title, note.message], [
      "success",
      "Project Completed",
      'Employee Asha Rao marked project "Report" as done.',
    ]);
    await eventually(async () => (await lists.page.locator(".card", { hasText: "Report" }).locator(".status-tag").textContent()) === "IN_REVIEW");

    lists.backend.fail((query) => query.action === "update");
    await lists.page.locator(".card", { hasText: "Task 2" }).locator("button", { hasText: "Done" }).click();
    await eventually(async () => (await lists.toasts()).length === 2);
    assert.deepEqual((await lists.toasts())[1], { message: "Failed to mark task as done.", type: "error" });
    assert.equal(lists.backend.rows("notifications").length, 1);
  });

  test("Done changes only a task still active and still the employee's: one HR decided on, deleted or reassigned since is refused", async (t) => {
    const cases = [
      ["set to failed", (rows) => (rows[0].status = "failed"), "failed"],
      ["approved", (rows) => (rows[0].status = "done"), "done"],
      ["deleted", (rows) => rows.splice(0, 1), null],
      ["reassigned", (rows) => Object.assign(rows[0], { employee_id: "E7", employee_name: "Ravi" }), "active"],
    ];
    for (const [name, change, statusAfter] of cases) {
      const lists = await openLists(browser, { tables: { projects: [task(1, { name: "Report" })] }, state: employee });
      try {
        await lists.call("fetchAndDisplayProjects", "E42");
        change(lists.backend.rows("projects"));
        await lists.page.locator(".card", { hasText: "Report" }).locator("button", { hasText: "Done" }).click();
        await eventually(async () => (await lists.toasts()).length === 1);
        assert.deepEqual(await lists.toasts(), [{ message: "Failed to mark task as done.", type: "error" }], name);
        assert.equal(lists.backend.rows("projects")[0]?.status ?? null, statusAfter, name);
        assert.deepEqual(lists.backend.rows("notifications"), [], name);
        assert.ok(lists.consoleLines.some((line) => line.startsWith("Error marking done")), name);
      } finally {
        await lists.close();
      }
    }
  });

  test("Retract asks first, re-checks the status on the backend and explains a refusal", async (t) => {
    const lists = await openLists(browser, {
      tables: { projects: [task(1, { status: "in_review", name: "Report" })] },
      state: { ...employee, currentEmployeeName: null },
    });
    t.after(() => lists.close());
    const dialogs = [];
    let accept = false;
    lists.page.on("dialog", (dialog) => {
      dialogs.push(dialog.message());
      accept ? dialog.accept() : dialog.dismiss();
    });
    await lists.call("fetchAndDisplayProjects", "E42");
    const retract = () => lists.page.locator("button", { hasText: "Retract Submission" }).click();

    await retract();
    assert.deepEqual(dialogs, [
      "Retract your submission? The task will return to Active status so you can make changes and re-submit.",
    ]);
    assert.equal(lists.backend.queries.filter((q) => q.columns === "status, name").length, 0, "declined: nothing asked");

    accept = true;
    const project = lists.backend.rows("projects")[0];
    const refusals = [
      ["done", "This submission has already been approved by the admin and cannot be retracted."],
      ["failed", "This project has been marked as failed by the admin. Request an extension instead."],
      ["active", 'Retraction is not available — current status is "active".'],
    ];
    for (const [status, message] of refusals) {
      project.status = status;
      const before = (await lists.toasts()).length;
      await retract();
      await eventually(async () => (await lists.toasts()).length > before);
      assert.deepEqual((await lists.toasts()).at(-1), { message, type: "error" });
      assert.equal(project.status, status, "a refused retraction writes nothing");
      project.status = "in_review";
      await lists.call("fetchAndDisplayProjects", "E42");
    }

    await retract();
    await eventually(async () => (await lists.toasts()).length === 4);
    assert.deepEqual((await lists.toasts())[3], { message: "Submission retracted. Task is active again.", type: "info" });
    assert.equal(project.status, "active");
    const note = lists.backend.rows("notifications")[0];
    assert.deepEqual([note.type, note.title, note.message], [
      "info",
      "Submission Retracted",
      'Employee E42 retracted their submission for "Report" and will re-submit.',
    ]);
  });

  test("Retract writes only a task still under review: HR's approval a moment earlier is refused, not undone", async (t) => {
    const lists = await openLists(browser, {
      tables: { projects: [task(1, { status: "in_review", name: "Report" })] },
      state: employee,
    });
    t.after(() => lists.close());
    lists.page.on("dialog", (dialog) => dialog.accept());
    await lists.call("fetchAndDisplayProjects", "E42");
    const project = lists.backend.rows("projects")[0];
    const release = lists.backend.hold((query) => query.table === "projects" && query.action === "update");
    await lists.page.locator("button", { hasText: "Retract Submission" }).click();
    await eventually(() => lists.backend.holds.length === 0);
    project.status = "done"; // HR approves while the retraction is on its way
    release();
    await eventually(async () => (await lists.toasts()).length === 1);
    assert.deepEqual(await lists.toasts(), [
      { message: "This submission has already been approved by the admin and cannot be retracted.", type: "error" },
    ]);
    assert.equal(project.status, "done");
    assert.equal(lists.backend.rows("notifications").length, 0);
  });

  test("Extend opens an empty dialog, refuses blanks, and appends one request per opening", async (t) => {
    const earlier = { requestedDeadline: "2026-12-01T00:00:00.000Z", reason: "old", status: "rejected", date: "2026-11-30T00:00:00.000Z" };
    const lists = await openLists(browser, {
      timezoneId: "Asia/Kolkata",
      tables: { projects: [task(1, { name: "Report", extension_requests: [earlier] }), task(2, { status: "failed" })] },
      state: employee,
    });
    t.after(() => lists.close());
    const { page } = lists;
    await lists.call("fetchAndDisplayProjects", "E42");

    await page.evaluate(() => (document.getElementById("ext-reason").value = "left over from before"));
    await page.locator(".card", { hasText: "Report" }).locator("button", { hasText: "Extend" }).click();
    assert.equal(await page.locator("#extension-modal.hidden").count(), 0);
    assert.equal(await page.inputValue("#ext-reason"), "");
    assert.equal(await page.evaluate(() => document.activeElement.id), "ext-reason");

    await page.fill("#ext-reason", "   ");
    await page.fill("#ext-date", "2026-12-24T17:30");
    await page.click("#ext-submit-btn");
    assert.deepEqual(await lists.toasts(), [{ message: "Please provide both reason and date.", type: "error" }]);
    assert.equal(await page.locator("#extension-modal.hidden").count(), 0);

    await page.fill("#ext-reason", " Scope increased ");
    await page.click("#ext-submit-btn");
    assert.equal(await page.locator("#extension-modal.hidden").count(), 1);
    await eventually(async () => (await lists.toasts()).length === 2);
    assert.deepEqual((await lists.toasts())[1], { message: "Extension request sent.", type: "success" });
    await page.evaluate(() => document.getElementById("ext-submit-btn").click()); // the closed opening submits no more

    const [report, failed] = lists.backend.rows("projects");
    assert.equal(report.extension_requests.length, 2);
    assert.deepEqual(report.extension_requests[0], earlier);
    const added = report.extension_requests[1];
    assert.deepEqual(Object.keys(added), ["requestedDeadline", "reason", "status", "date"]);
    assert.deepEqual([added.requestedDeadline, added.reason, added.status], ["2026-12-24T12:00:00.000Z", "Scope increased", "pending"]);
    assert.match(added.date, /^\d{4}-\d\d-\d\dT\d\d:\d\d:\d\d\.\d{3}Z$/);
    assert.equal(report.status, "active");
    const note = lists.backend.rows("notifications")[0];
    assert.deepEqual([note.type, note.title, note.message], [
      "info",
      "Extension Requested",
      'Employee Asha Rao requested an extension for project "Report".',
    ]);
    assert.equal(lists.backend.rows("notifications").length, 1);

    // Request Extension on a failed task; Cancel detaches the opening's handlers.
    await page.locator(".card", { hasText: "Task 2" }).locator("button", { hasText: "Request Extension" }).click();
    await page.fill("#ext-reason", "unwell");
    await page.fill("#ext-date", "2026-12-30T10:00");
    await page.click("#ext-cancel-btn");
    assert.equal(await page.locator("#extension-modal.hidden").count(), 1);
    await page.evaluate(() => document.getElementById("ext-submit-btn").click());
    await page.locator(".card", { hasText: "Task 2" }).locator("button", { hasText: "Request Extension" }).click();
    await page.fill("#ext-reason", "unwell");
    await page.fill("#ext-date", "2026-12-30T10:00");
    await page.click("#ext-submit-btn");
    await eventually(async () => (await lists.toasts()).length === 3);
    assert.equal(failed.extension_requests.length, 1);
    assert.equal(failed.status, "failed");
  });

  test("an extension request for a task deleted while it was being written is a failure, not sent", async (t) => {
    const lists = await openLists(browser, { tables: { projects: [task(1)] }, state: employee });
    t.after(() => lists.close());
    await lists.call("fetchAndDisplayProjects", "E42");
    const release = lists.backend.hold((query) => query.action === "update");
    await lists.page.locator("button", { hasText: "Extend" }).click();
    await lists.page.fill("#ext-reason", "more time");
    await lists.page.fill("#ext-date", "2026-12-30T10:00");
    await lists.page.click("#ext-submit-btn");
    await eventually(() => lists.backend.holds.length === 0);
    lists.backend.rows("projects").splice(0, 1); // HR deletes the task before the write arrives
    release();
    await eventually(async () => (await lists.toasts()).length === 1);
    assert.deepEqual(await lists.toasts(), [{ message: "Failed to request extension.", type: "error" }]);
    assert.deepEqual(lists.backend.rows("notifications"), []);
  });

  test("a refused extension update shows the failure toast", async (t) => {
    const lists = await openLists(browser, { tables: { projects: [task(1)] }, state: employee });
    t.after(() => lists.close());
    await lists.call("fetchAndDisplayProjects", "E42");
    lists.backend.fail((query) => query.action === "update");
    await lists.page.locator("button", { hasText: "Extend" }).click();
    await lists.page.fill("#ext-reason", "more time");
    await lists.page.fill("#ext-date", "2026-12-30T10:00");
    await lists.page.click("#ext-submit-btn");
    await eventually(async () => (await lists.toasts()).length === 1);
    assert.deepEqual(await lists.toasts(), [{ message: "Failed to request extension.", type: "error" }]);
    assert.equal(lists.backend.rows("notifications").length, 0);
  });
});
