// Broadcast announcements, the Alerts list, the mid-session leave check and the overtime warning.
import { test, describe, before, after } from "node:test";
import assert from "node:assert/strict";
import { launchBrowser, openLists, eventually } from "./lists-fixture.mjs";

let browser;
before(async () => (browser = await launchBrowser()));
after(async () => browser?.close());

const indiaToday = (offsetDays = 0) =>
  new Date(Date.now() + offsetDays * 86400000).toLocaleDateString("en-CA", { timeZone: "Asia/Kolkata" });

const employee = { currentEmployeeId: "E42", currentEmployeeName: "Ops Lead", currentEmployeeDept: "Sales" };

function broadcast(id, title, createdAt, extra = {}) {
  return { id, type: "info", title, message: `message ${id}`, created_at: createdAt, ...extra };
}

describe("broadcast titles and audience", () => {
  test("titles parse by the broadcast pattern and tags reach exactly their audience", async (t) => {
    const lists = await openLists(browser);
    t.after(() => lists.close());
    const titles = await lists.page.evaluate(() =>
      [
        "[broadcast:all]Holiday",
        "[broadcast:all]   Holiday",
        "[broadcast:] x",
        "[broadcast:all x",
        "[broadcast:all] two\nlines",
        "New Leave Request: Ops Lead",
      ].map((title) => window.__page.functions.parseBroadcastTitle(title)),
    );
    assert.deepEqual(titles, [
      { tag: "broadcast:all", displayTitle: "Holiday" },
      { tag: "broadcast:all", displayTitle: "Holiday" },
      null,
      null,
      null,
      null,
    ]);

    const sales = { id: "E42", name: "Ops Lead", dept: "Sales" };
    const rd = { id: "7", name: null, dept: "R&D" };
    const cases = [
      ["broadcast:all", sales, true],
      ["broadcast:ALL", sales, false],
      ["broadcast:all ", sales, false],
      ["broadcast:team:x", sales, false],
      ["broadcast:dept:Sales", sales, true],
      ["broadcast:dept:sales", sales, false],
      ["broadcast:dept:R&D:Labs", rd, true],
      ["broadcast:dept:", { ...sales, dept: "" }, false],
      ["broadcast:emp: e42 ,x", sales, true],
      ["broadcast:emp:x, OPS LEAD ", sales, true],
      ["broadcast:emp:e1:x,E42", sales, false],
      ["broadcast:emp:null", rd, false],
      ["broadcast:emp:7", rd, true],
      ["broadcast:emp:,", { id: "", name: "", dept: null }, false],
    ];
    const results = await lists.page.evaluate(
      (rows) => rows.map(([tag, who]) => window.__page.functions.broadcastReachesEmployee(tag, who)),
      cases,
    );
    assert.deepEqual(
      results.map((reached, i) => [cases[i][0], reached]),
      cases.map(([tag, , expected]) => [tag, expected]),
    );
  });
});

describe("broadcast announcement", () => {
  test("new info broadcasts are announced oldest first, once, and the lower bound moves to the newest", async (t) => {
    const lists = await openLists(browser, {
      tables: {
        notifications: [
          broadcast(1, "[broadcast:all]Before load", "2026-12-17T09:00:00.000Z"),
          broadcast(2, "[broadcast:dept:Sales]Sales meeting", "2026-12-17T10:00:01.000Z"),
          broadcast(3, "[broadcast:all]Office closed", "2026-12-17T10:00:02.000Z", { message: "<b>bring keys</b>" }),
          broadcast(4, "[broadcast:dept:Ops]Ops only", "2026-12-17T10:00:03.000Z"),
          broadcast(5, "[broadcast:all]Fire drill", "2026-12-17T10:00:04.000Z", { type: "warning" }),
        ],
      },
      state: { ...employee, lastBroadcastCheck: "2026-12-17T10:00:00.000Z" },
    });
    t.after(() => lists.close());

    await lists.call("checkBroadcasts", "E42");
    assert.deepEqual(await lists.toasts(), [
      { message: "🔔 Sales meeting: message 2", type: "info" },
      { message: "🔔 Office closed: <b>bring keys</b>", type: "info" },
    ]);
    assert.deepEqual(
      lists.agentCalls.filter((call) => call.command === "show_notification").map((call) => call.args),
      [
        { title: "Sales meeting", body: "message 2" },
        { title: "Office closed", body: "<b>bring keys</b>" },
      ],
    );
    assert.equal(await lists.page.locator("#alerts-badge").getAttribute("class"), "");
    assert.equal((await lists.state()).lastBroadcastCheck, "2026-12-17T10:00:03.000Z");
    const [query] = lists.backend.queriesOf("notifications");
    assert.deepEqual(query.filters, [
      { op: "eq", column: "type", value: "info" },
      { op: "like", column: "title", value: "[broadcast:%" },
      { op: "gt", column: "created_at", value: "2026-12-17T10:00:00.000Z" },
    ]);

    await lists.call("checkBroadcasts", "E42");
    assert.equal((await lists.toasts()).length, 2, "a second poll announces nothing again");
    assert.match(lists.consoleLines.join("\n"), /Broadcast received: Sales meeting/);
  });

  test("overlapping polls announce each broadcast once and never move the lower bound back", async (t) => {
    const lists = await openLists(browser, {
      tables: { notifications: [broadcast(1, "[broadcast:all]Holiday", "2026-12-17T10:00:05.000Z")] },
      state: { ...employee, lastBroadcastCheck: "2026-12-17T10:00:00.000Z" },
    });
    t.after(() => lists.close());

    const release = lists.backend.hold((query) => query.table === "notifications");
    const slow = lists.call("checkBroadcasts", "E42");
    await eventually(() => lists.backend.queries.length === 1);
    await lists.call("checkBroadcasts", "E42"); // the next tick, while the first answer is still out
    release();
    await slow;
    await lists.call("checkBroadcasts", "E42");

    assert.deepEqual(await lists.toasts(), [{ message: "🔔 Holiday: message 1", type: "info" }]);
    assert.equal((await lists.state()).lastBroadcastCheck, "2026-12-17T10:00:05.000Z");
  });

  test("a refused query keeps the lower bound so the broadcast is announced at the next poll", async (t) => {
    const lists = await openLists(browser, {
      tables: { notifications: [broadcast(1, "[broadcast:all]Holiday", "2026-12-17T10:00:05.000Z")] },
      state: { ...employee, lastBroadcastCheck: "2026-12-17T10:00:00.000Z" },
    });
    t.after(() => lists.close());
    let refuse = true;
    lists.backend.fail(() => refuse);

    await lists.call("checkBroadcasts", "E42");
    assert.equal((await lists.state()).lastBroadcastCheck, "2026-12-17T10:00:00.000Z");
    assert.deepEqual(await lists.toasts(), []);
    assert.match(lists.consoleLines.join("\n"), /Failed to check broadcasts/);

    refuse = false;
    await lists.call("checkBroadcasts", "E42");
    assert.equal((await lists.toasts()).length, 1);
  });

  test("a broadcast about an extension refreshes the tasks; a failed desktop notification changes nothing else", async (t) => {
    const lists = await openLists(browser, {
      tables: {
        notifications: [broadcast(1, "[broadcast:emp:e42]Extension approved", "2026-12-17T10:00:05.000Z")],
      },
      state: { ...employee, lastBroadcastCheck: "2026-12-17T10:00:00.000Z" },
      agent: { show_notification: { error: "notifier unavailable" } },
    });
    t.after(() => lists.close());

    await lists.call("checkBroadcasts", "E42");
    await eventually(() => lists.backend.queriesOf("projects").length >= 1);
    assert.equal((await lists.toasts()).length, 1);
    await eventually(() => lists.consoleLines.some((line) => line.includes("Notification invoke failed: notifier unavailable")));
  });

  test("without an employee id nothing is asked", async (t) => {
    const lists = await openLists(browser, { state: { currentEmployeeId: null } });
    t.after(() => lists.close());
    await lists.call("checkBroadcasts", null);
    await lists.call("fetchAndDisplayAlerts", "");
    assert.deepEqual(lists.backend.queries, []);
  });
});

describe("poll guards", () => {
  const start = new Date("2026-12-17T10:00:00.000Z");

  test("the main screen's poll asks nothing before 10 s and all of its lists and checks at 10 s", async (t) => {
    const lists = await openLists(browser, { state: { isTrackingEnabled: true }, clockTime: start });
    t.after(() => lists.close());
    await lists.page.clock.pauseAt(new Date(start.getTime() + 1000));
    // Nothing is answered, so every query the page sends is one that a list or a check begins with.
    lists.backend.holdEvery(() => true);
    const kind = (query) =>
      query.table === "notifications" ? `notifications ${query.limit === null ? "check" : "list"}` : query.table;
    const askedSince = (count) => lists.backend.queries.slice(count).map(kind).sort();

    await lists.call("showSuccessScreen", employee.currentEmployeeName, employee.currentEmployeeId, employee.currentEmployeeDept);
    // The main screen's first lists and the overtime check, asked at once.
    await eventually(() => lists.backend.queries.length === 6);
    const seen = lists.backend.queries.length;
    await lists.page.clock.runFor(9999);
    assert.deepEqual(askedSince(seen), [], "nothing before 10 s");
    await lists.page.clock.runFor(1);
    const POLLED = [
      "attendance_records", // the leave check
      "employees", // the overtime warning
      "leave_requests",
      "manual_time_requests",
      "notifications check",
      "notifications list",
      "projects",
    ];
    await eventually(() => askedSince(seen).length >= POLLED.length);
    assert.deepEqual(askedSince(seen), POLLED, "all at 10 s");
  });

  async function openWithOneBroadcast(t) {
    const lists = await openLists(browser, {
      tables: { notifications: [broadcast(1, "[broadcast:all]Later", "2026-12-17T10:00:01.000Z")] },
      state: { ...employee, lastBroadcastCheck: "2026-12-17T09:59:00.000Z" },
      clockTime: start,
    });
    t.after(() => lists.close());
    return lists;
  }

  test("a broadcast check that never settles blocks the next ones only for a bounded time", async (t) => {
    const lists = await openWithOneBroadcast(t);
    lists.backend.hold((query) => query.table === "notifications"); // never released
    lists.call("checkBroadcasts", "E42").catch(() => {}); // ends only with the page
    await eventually(() => lists.backend.holds.length === 0);
    await lists.call("checkBroadcasts", "E42");
    assert.equal(lists.backend.queriesOf("notifications").length, 1, "skipped while the first is in flight");

    await lists.page.clock.setFixedTime(new Date(start.getTime() + 61000));
    await lists.call("checkBroadcasts", "E42");
    assert.equal(lists.backend.queriesOf("notifications").length, 2);
    assert.deepEqual(await lists.toasts(), [{ message: "🔔 Later: message 1", type: "info" }]);
  });

  test("a broadcast check given up as lost that answers after a later one announces nothing again", async (t) => {
    const lists = await openWithOneBroadcast(t);
    const release = lists.backend.hold((query) => query.table === "notifications");
    const lost = lists.call("checkBroadcasts", "E42");
    await eventually(() => lists.backend.holds.length === 0);
    await lists.page.clock.setFixedTime(new Date(start.getTime() + 61000));
    lists.backend.rows("notifications").push(broadcast(2, "[broadcast:all]Newer", "2026-12-17T10:00:30.000Z"));
    await lists.call("checkBroadcasts", "E42");
    release();
    await lost;

    assert.deepEqual(await lists.toasts(), [
      { message: "🔔 Later: message 1", type: "info" },
      { message: "🔔 Newer: message 2", type: "info" },
    ]);
    assert.equal((await lists.state()).lastBroadcastCheck, "2026-12-17T10:00:30.000Z");
  });

  test("a broadcast check of the previous session answering while the next session's, begun at the same moment, is out acts in nothing", async (t) => {
    const lists = await openWithOneBroadcast(t);
    // The clock stands still: both checks claim the slot at the same time.
    await lists.page.clock.pauseAt(new Date(start.getTime() + 1000));
    const isBroadcastCheck = (query) => query.table === "notifications" && query.limit === null;
    // The previous session's answer holds a broadcast that HR deleted before the next one asked.
    let previousQuery = null;
    const deleted = broadcast(9, "[broadcast:all]Deleted since", "2026-12-17T10:00:02.000Z");
    lists.backend.fail((query) => query === previousQuery, { data: [deleted], error: null });
    const releasePrevious = lists.backend.hold((query) => isBroadcastCheck(query) && (previousQuery = query));
    const previous = lists.call("checkBroadcasts", "E42");
    await eventually(() => lists.backend.holds.length === 0);

    await lists.call("showSuccessScreen", "Rahul Mehta", "E7", "Ops");
    const releaseNext = lists.backend.hold(isBroadcastCheck);
    const next = lists.call("checkBroadcasts", "E7");
    await eventually(() => lists.backend.holds.length === 0);
    releasePrevious();
    await previous;
    releaseNext();
    await next;

    assert.deepEqual(await lists.toasts(), [{ message: "🔔 Later: message 1", type: "info" }]);
    assert.equal((await lists.state()).lastBroadcastCheck, "2026-12-17T10:00:01.000Z");
  });

  test("a leave check that never settles blocks the next ones only for a bounded time", async (t) => {
    const lists = await openLists(browser, { state: employee, clockTime: start });
    t.after(() => lists.close());
    lists.backend.hold((query) => query.table === "attendance_records"); // never released
    lists.call("checkAndHandleLeaveStatus", "E42").catch(() => {}); // ends only with the page
    await eventually(() => lists.backend.holds.length === 0);
    await lists.call("checkAndHandleLeaveStatus", "E42");
    assert.equal(lists.backend.queriesOf("attendance_records").length, 1);
    await lists.page.clock.setFixedTime(new Date(start.getTime() + 61000));
    await lists.call("checkAndHandleLeaveStatus", "E42");
    assert.equal(lists.backend.queriesOf("attendance_records").length, 2);
  });
});

describe("alerts list", () => {
  const rows = [
    broadcast(10, "[broadcast:all]Newest", "2026-12-17T10:00:10.000Z", { type: "warning" }),
    broadcast(9, "[broadcast:dept:Ops]Not mine", "2026-12-17T10:00:09.000Z"),
    broadcast(8, "[broadcast:emp:e42]Just you", "2026-12-17T10:00:08.000Z", { type: "danger", message: "<i>x</i>" }),
    broadcast(7, "[broadcast:all]Dismissed earlier", "2026-12-17T10:00:07.000Z"),
    broadcast(6, "[broadcast:all]Oldest", "2026-12-17T10:00:06.000Z"),
    { id: 5, type: "warning", title: "Issue Reported: printer", message: "m", created_at: "2026-12-17T10:00:11.000Z" },
  ];

  test("lists addressed, not dismissed broadcasts newest first, as text, with title colours", async (t) => {
    const lists = await openLists(browser, {
      tables: { notifications: rows },
      state: employee,
      storage: { hiddenAlerts: JSON.stringify(["7"]) },
    });
    t.after(() => lists.close());

    await lists.call("fetchAndDisplayAlerts", "E42");
    const cards = lists.page.locator("#notifications-list .notification-card");
    assert.deepEqual(await cards.locator(".notification-title").allInnerTexts(), ["Newest", "Just you", "Oldest"]);
    assert.equal(await cards.nth(1).locator(".notification-body").innerText(), "<i>x</i>");
    const colours = await cards.locator(".notification-title").evaluateAll((nodes) => nodes.map((n) => n.style.color));
    assert.deepEqual(colours, ["rgb(245, 158, 11)", "rgb(239, 68, 68)", "var(--color-primary)"]);
    assert.equal(await lists.page.locator("#clear-all-alerts-btn").innerText(), "Clear All");
    const [query] = lists.backend.queriesOf("notifications");
    assert.deepEqual(query.order, [{ column: "created_at", ascending: false }]);
    assert.equal(query.limit, 30);
  });

  test("dismissing one alert and then Clear All hide them for good and put the red dot out", async (t) => {
    const lists = await openLists(browser, { tables: { notifications: rows }, state: employee });
    t.after(() => lists.close());
    await lists.page.evaluate(() => document.getElementById("alerts-badge").classList.remove("hidden"));
    await lists.showTab("tab-notifications");

    await lists.call("fetchAndDisplayAlerts", "E42");
    await lists.page.locator(".notification-card", { hasText: "Just you" }).locator(".delete-alert-btn").click();
    await eventually(async () => (await lists.page.locator(".notification-card").count()) === 3);
    assert.deepEqual(JSON.parse(await lists.storage("hiddenAlerts")), ["8"]);
    assert.equal(await lists.page.locator("#alerts-badge.hidden").count(), 0, "the dot stays while cards remain");

    await lists.page.click("#clear-all-alerts-btn");
    await eventually(async () => (await lists.text("#notifications-list")) === "No alerts found.");
    assert.deepEqual(JSON.parse(await lists.storage("hiddenAlerts")), ["8", 10, 7, 6]);
    assert.equal(await lists.page.locator("#alerts-badge.hidden").count(), 1);

    lists.backend.rows("notifications").push(broadcast(11, "[broadcast:all]Later", "2026-12-17T11:00:00.000Z"));
    await lists.call("fetchAndDisplayAlerts", "E42");
    assert.deepEqual(await lists.page.locator(".notification-title").allInnerTexts(), ["Later"]);
  });

  test("only the 30 newest broadcasts count, before the audience rule", async (t) => {
    const others = Array.from({ length: 30 }, (_, i) =>
      broadcast(100 + i, "[broadcast:dept:Ops]Ops news", `2026-12-17T10:01:${String(i).padStart(2, "0")}.000Z`),
    );
    const lists = await openLists(browser, {
      tables: { notifications: [broadcast(1, "[broadcast:all]Old but mine", "2026-12-17T09:00:00.000Z"), ...others] },
      state: employee,
    });
    t.after(() => lists.close());
    await lists.page.evaluate(() => document.getElementById("alerts-badge").classList.remove("hidden"));
    await lists.call("fetchAndDisplayAlerts", "E42");
    assert.equal(await lists.text("#notifications-list"), "No alerts found.");
    assert.equal(await lists.page.locator("#alerts-badge.hidden").count(), 1);
  });

  test("a refused query keeps what the list showed; a stored dismissal list that is not JSON reads as empty", async (t) => {
    const lists = await openLists(browser, { tables: { notifications: rows }, state: employee });
    t.after(() => lists.close());
    await lists.call("fetchAndDisplayAlerts", "E42");
    const shown = await lists.text("#notifications-list");

    lists.backend.fail(() => true);
    await lists.call("fetchAndDisplayAlerts", "E42");
    assert.equal(await lists.text("#notifications-list"), shown);
    assert.equal(lists.consoleLines.filter((line) => line.startsWith("Failed to fetch alerts")).length, 1);

    lists.backend.faults = [];
    await lists.page.evaluate(() => localStorage.setItem("hiddenAlerts", "{not json"));
    await lists.call("fetchAndDisplayAlerts", "E42");
    assert.equal(await lists.text("#notifications-list"), shown);
    // Dismissing still works and replaces the corrupt value with a valid list.
    await lists.showTab("tab-notifications");
    await lists.page.locator(".delete-alert-btn").first().click();
    await eventually(async () => (await lists.page.locator(".notification-card").count()) === 3);
    assert.equal(JSON.parse(await lists.storage("hiddenAlerts")).length, 1);
  });
});

describe("leave approved mid-session", () => {
  const attendance = (status) => ({ id: 1, employee_id: "E42", date: indiaToday(), status });
  const leave = (id, start, end, status = "approved") => ({ id, employee_id: "E42", start_date: start, end_date: end, status });
  const cases = [
    ["attendance on_leave", { attendance_records: [attendance("on_leave")] }, true],
    ["attendance present", { attendance_records: [attendance("present")] }, false],
    ["approved request for today only", { leave_requests: [leave(1, indiaToday(), indiaToday())] }, true],
    ["approved request that ended yesterday", { leave_requests: [leave(1, indiaToday(-3), indiaToday(-1))] }, false],
    ["approved request that starts tomorrow", { leave_requests: [leave(1, indiaToday(1), indiaToday(2))] }, false],
    ["pending request covering today", { leave_requests: [leave(1, indiaToday(), indiaToday(), "pending")] }, false],
    ["another employee's request", { leave_requests: [{ ...leave(1, indiaToday(), indiaToday()), employee_id: "E1" }] }, false],
    [
      "two approved requests covering today",
      { leave_requests: [leave(1, indiaToday(-1), indiaToday(1)), leave(2, indiaToday(), indiaToday())] },
      true,
    ],
  ];

  for (const [name, tables, onLeave] of cases) {
    test(`${name}: ${onLeave ? "stops tracking" : "keeps tracking"}`, async (t) => {
      const lists = await openLists(browser, { tables, state: { ...employee, isTrackingEnabled: true } });
      t.after(() => lists.close());
      await lists.page.evaluate(() => document.getElementById("manual-checkout-btn").classList.remove("hidden"));
      await lists.call("checkAndHandleLeaveStatus", "E42");
      assert.equal((await lists.state()).isTrackingEnabled, !onLeave);
      assert.deepEqual(
        lists.agentCalls.map((call) => call.command),
        onLeave ? ["pause_monitoring"] : [],
      );
    });
  }

  test("the pause, the untracked look and the toast come once, also with overlapping polls", async (t) => {
    const lists = await openLists(browser, {
      tables: { attendance_records: [attendance("on_leave")] },
      state: { ...employee, isTrackingEnabled: true },
      agent: { pause_monitoring: { error: "agent busy" } },
    });
    t.after(() => lists.close());
    await lists.page.evaluate(() => document.getElementById("manual-checkout-btn").classList.remove("hidden"));

    const release = lists.backend.hold((query) => query.table === "attendance_records");
    const first = lists.call("checkAndHandleLeaveStatus", "E42");
    await eventually(() => lists.backend.queries.length === 1);
    await lists.call("checkAndHandleLeaveStatus", "E42");
    release();
    await first;
    const queriesAfterFiring = lists.backend.queries.length;
    await lists.call("checkAndHandleLeaveStatus", "E42");

    assert.equal(lists.backend.queries.length, queriesAfterFiring, "later polls ask nothing");
    assert.deepEqual(lists.agentCalls.map((call) => call.command), ["pause_monitoring"]);
    assert.deepEqual(await lists.toasts(), [
      { message: "Your leave has been approved. Activity tracking has been stopped.", type: "info" },
    ]);
    assert.equal(await lists.page.locator("#manual-checkout-btn.hidden").count(), 1);
    assert.equal(await lists.text("#session-status-badge"), "Untracked Session");
    assert.equal(await lists.page.locator("#session-status-badge").evaluate((n) => n.style.color), "rgb(148, 163, 184)");
    const log = lists.consoleLines.join("\n");
    assert.match(log, /Leave approved mid-session\. Stopping monitor\.\.\./);
    assert.match(log, /pause_monitoring failed: agent busy/);
  });

  test("an untracked session and a refused lookup ask or change nothing", async (t) => {
    const lists = await openLists(browser, {
      tables: { attendance_records: [attendance("on_leave")] },
      state: { ...employee, isTrackingEnabled: false },
    });
    t.after(() => lists.close());
    await lists.call("checkAndHandleLeaveStatus", "E42");
    assert.deepEqual(lists.backend.queries, []);

    await lists.set({ isTrackingEnabled: true });
    lists.backend.fail(() => true);
    await lists.call("checkAndHandleLeaveStatus", "E42");
    assert.equal((await lists.state()).isTrackingEnabled, true);
    assert.deepEqual(lists.agentCalls, []);
  });
});

describe("overtime warning", () => {
  test("the shift end and whether it has passed, by the shift times and the time of day", async (t) => {
    const lists = await openLists(browser);
    t.after(() => lists.close());
    const at = (h, m, s) => h * 3600 + m * 60 + s;
    const cases = [
      ["09:00:00", "18:00:00", at(17, 59, 59), "18:00:00", false],
      ["09:00:00", "18:00:00", at(18, 0, 0), "18:00:00", true],
      ["09:30:00", "", at(18, 29, 59), "18:30:00", false],
      ["09:30:00", null, at(18, 30, 0), "18:30:00", true],
      [null, null, at(18, 0, 0), "18:00:00", true],
      ["00:00:00", "", at(18, 0, 0), "18:00:00", true],
      ["16:00:00", "", at(23, 59, 59), "01:00:00", false],
      ["22:00:00", "06:00:00", at(23, 0, 0), "06:00:00", false],
      ["09:00:00", "18:00", at(18, 0, 0), "18:00", true],
      ["x", "", at(18, 0, 0), "18:00:00", true],
      ["09", "", at(18, 0, 0), "18:00:00", true],
      ["09:00:00", "17:30:00", at(0, 30, 0), "17:30:00", false],
    ];
    const results = await lists.page.evaluate(
      (rows) => rows.map(([start, end, now]) => window.__page.functions.evaluateShiftEnd(start, end, now)),
      cases,
    );
    assert.deepEqual(
      results,
      cases.map(([, , , endText, ended]) => ({ endText, ended })),
    );
  });

  test("warns once per shift date from the shift end on, by the computer's clock", async (t) => {
    const lists = await openLists(browser, {
      tables: { employees: [{ id: "E42", expected_shift_start: "09:00:00", expected_shift_end: "18:00:00" }] },
      state: { ...employee, currentShiftDate: "2026-12-17" },
      timezoneId: "Asia/Kolkata",
      clockTime: new Date("2026-12-17T17:59:59+05:30"),
    });
    t.after(() => lists.close());
    const warnings = async () => (await lists.toasts()).filter((toast) => toast.message.includes("shift has ended"));

    await lists.call("checkAdminForcedCheckout", "E42");
    assert.equal((await warnings()).length, 0);

    await lists.page.clock.setFixedTime(new Date("2026-12-17T18:00:00+05:30"));
    await lists.call("checkAdminForcedCheckout", "E42");
    await lists.call("checkAdminForcedCheckout", "E42");
    assert.deepEqual(await warnings(), [
      { message: "Your standard shift has ended. Additional time is being tracked as overtime.", type: "info" },
    ]);

    await lists.set({ currentEmployeeId: "E7", currentShiftDate: "2026-12-17" }); // a new sign-in, same day
    await lists.call("checkAdminForcedCheckout", "E42");
    assert.equal((await warnings()).length, 1);

    await lists.page.clock.setFixedTime(new Date("2026-12-18T18:30:00+05:30"));
    await lists.set({ currentShiftDate: "2026-12-18" });
    await lists.call("checkAdminForcedCheckout", "E42");
    assert.equal((await warnings()).length, 2, "a later shift date re-arms the warning");
    assert.equal((await lists.state()).lastOvertimeWarningDate, "2026-12-18");
  });

  test("without a shift date the warning shows once; a missing or refused employee row ends the check", async (t) => {
    const lists = await openLists(browser, {
      tables: { employees: [{ id: "E42", expected_shift_start: null, expected_shift_end: null }] },
      state: { ...employee, currentShiftDate: null },
      clockTime: new Date("2026-12-17T20:00:00Z"),
    });
    t.after(() => lists.close());
    await lists.call("checkAdminForcedCheckout", "E404");
    await lists.call("checkAdminForcedCheckout", "E42");
    await lists.call("checkAdminForcedCheckout", "E42");
    assert.equal((await lists.toasts()).length, 1);
  });
});
