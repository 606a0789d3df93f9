// The whole portal page against the local backend: after sign-in the lists fill, the poll announces a
// broadcast and stops tracking when leave is approved, and requests and downloads reach the backend
// and the agent.
import { test, before, after } from "node:test";
import assert from "node:assert/strict";
import { openPortal, waitForCommand } from "../support/page-harness.mjs";
import { startLocalBackend } from "../support/local-backend.mjs";

const indiaToday = (offsetDays = 0) =>
  new Date(Date.now() + offsetDays * 86400000).toLocaleDateString("en-CA", { timeZone: "Asia/Kolkata" });

const seed = {
  users: [{ email: "asha@lists.example", password: "lists-test-pw-1" }],
  tables: {
    employees: [
      { id: "EMP9", name: "Asha Rao", department: "Engineering", email: "asha@lists.example" },
      { id: "EMP8", name: "Ravi Kumar", department: "Engineering", email: "ravi@lists.example" },
    ],
    department_settings: [{ department_name: "Engineering", is_tracking_enabled: true }],
    projects: [
      { name: "Quarterly report", description: "Numbers", status: "active", deadline: "2030-01-01T00:00:00Z", employee_id: "EMP9", employee_name: "Asha Rao", extension_requests: null },
      { name: "Quarterly report", status: "active", employee_id: "EMP8", employee_name: "Ravi Kumar" },
    ],
    employee_documents: [
      { employee_id: "asha@lists.example", title: "Offer Letter", file_name: null, category: "onboarding", content: null },
    ],
    notifications: [{ type: "info", title: "[broadcast:all]Welcome", message: "Before the page loaded" }],
    manual_time_requests: [
      { employee_id: "EMP9", employee_name: "Asha Rao", task_name: "Site visit", start_time: "2026-12-01T04:30:00Z", end_time: "2026-12-01T06:00:00Z", duration_seconds: 5400, reason: "Client", status: "approved" },
    ],
  },
};

let backend;
before(async () => (backend = await startLocalBackend({ port: 0, seed })));
after(async () => backend?.stop());

async function eventually(probe, timeout = 20000) {
  const deadline = Date.now() + timeout;
  for (;;) {
    const value = await probe();
    if (value) return value;
    if (Date.now() > deadline) throw new Error(`condition not met: ${probe}`);
    await new Promise((resolve) => setTimeout(resolve, 100));
  }
}

test("a signed-in session fills the lists, announces broadcasts, stops tracking on approved leave", async (t) => {
  const portal = await openPortal({ backendUrl: backend.url, backendKey: backend.anonKey });
  t.after(() => portal.close());
  const { page } = portal;

  await page.fill("#email", "asha@lists.example");
  await page.fill("#password", "lists-test-pw-1");
  await page.click("#login-btn");
  await waitForCommand(portal, "start_monitoring_with_credentials");
  await page.waitForSelector("#success-screen:not(.hidden)");

  // First fetches of the main screen.
  await page.waitForSelector("#projects-list .card");
  assert.equal(await page.textContent("#projects-list .card-title"), "Quarterly report");
  assert.match(await page.textContent("#projects-list .card"), /Team: Asha Rao, Ravi Kumar/);
  await page.waitForSelector("#docs-list .card", { state: "attached" });
  assert.equal(await page.textContent("#docs-list .card-title"), "📋 Offer Letter");
  await page.waitForSelector("#notifications-list .notification-card", { state: "attached" });
  assert.equal(await page.textContent("#notifications-list .notification-title"), "Welcome");
  await page.waitForSelector("#work-logs-list .card", { state: "attached" });
  await eventually(async () => (await page.textContent("#leave-history-list")).includes("No leave requests found."));

  // The document without content is saved as the generated record.
  portal.clearBridgeCalls();
  await page.click('.tab-btn[data-target="tab-docs"]');
  await page.click('#docs-list button[title="Download"]');
  const [save] = await waitForCommand(portal, "save_and_open_document");
  assert.equal(save.args.filename, "Offer_Letter.txt");
  assert.match(Buffer.from(save.args.bytes).toString("utf8"), /^Employee ID    : EMP9$/m);

  // A leave request filed from the dialog.
  await page.click('.tab-btn[data-target="tab-leave"]');
  await page.click("#open-leave-modal-btn");
  await page.fill("#leave-start", indiaToday(2));
  await page.fill("#leave-end", indiaToday(3));
  await page.fill("#leave-reason", "Family visit");
  await page.click("#leave-submit-btn");
  await page.waitForSelector("#leave-modal.hidden", { state: "attached" });
  await eventually(async () => (await page.textContent("#leave-history-list")).includes("Family visit"));
  const [insert] = await backend.requests({ method: "POST", table: "leave_requests" });
  assert.deepEqual(JSON.parse(insert.body), {
    employee_id: "EMP9",
    employee_name: "Asha Rao",
    start_date: indiaToday(2),
    end_date: indiaToday(3),
    reason: "Family visit",
    status: "pending",
  });

  // HR broadcasts and approves leave for today; the next poll acts on both.
  portal.clearBridgeCalls();
  await backend.seed({
    tables: {
      notifications: [
        { type: "info", title: "[broadcast:dept:Engineering]Server maintenance", message: "Tonight at 10" },
        { type: "info", title: "[broadcast:dept:Sales]Sales only", message: "Not for Asha" },
      ],
      leave_requests: [
        { employee_id: "EMP9", employee_name: "Asha Rao", start_date: indiaToday(-1), end_date: indiaToday(1), reason: "Sick", status: "approved" },
        { employee_id: "EMP9", employee_name: "Asha Rao", start_date: indiaToday(), end_date: indiaToday(), reason: "Sick", status: "approved" },
      ],
    },
  });
  const [notification] = await waitForCommand(portal, "show_notification", { timeout: 25000 });
  assert.deepEqual(notification.args, { title: "Server maintenance", body: "Tonight at 10" });
  await waitForCommand(portal, "pause_monitoring", { timeout: 25000 });
  await page.waitForSelector("#alerts-badge:not(.hidden)", { state: "attached" });
  assert.equal(await page.textContent("#session-status-badge"), " Untracked Session");
  assert.ok(await page.locator("#manual-checkout-btn.hidden").count());
  const toasts = await page.locator(".toast-message").allTextContents();
  assert.ok(toasts.includes("🔔 Server maintenance: Tonight at 10"), toasts.join(" | "));
  assert.ok(toasts.includes("Your leave has been approved. Activity tracking has been stopped."), toasts.join(" | "));
  assert.ok(!toasts.some((text) => text.includes("Welcome") || text.includes("Sales only")));

  // The next poll announces nothing again and pauses no more.
  const answered = (await backend.requests({ method: "GET", table: "notifications" })).length;
  await eventually(async () => (await backend.requests({ method: "GET", table: "notifications" })).length >= answered + 2);
  assert.equal(portal.commands().filter((command) => command === "show_notification").length, 1);
  assert.equal(portal.commands().filter((command) => command === "pause_monitoring").length, 1);
  assert.deepEqual(portal.pageErrors(), []);
});

test("task and document names with quotes, commas and parentheses reach the backend intact", async (t) => {
  const name = 'Say "hi", (v2) \\ done';
  const employeeName = 'Dev "DJ" O\'Neil';
  await backend.seed({
    users: [{ email: "dj@lists.example", password: "lists-test-pw-2" }],
    tables: {
      employees: [{ id: "EMP7", name: employeeName, department: "Ops", email: "dj@lists.example" }],
      projects: [
        { name, status: "active", employee_id: "EMP7", employee_name: employeeName },
        { name, status: "active", employee_id: "EMP6", employee_name: "Mina" },
      ],
      employee_documents: [{ employee_id: employeeName, title: "Filed by name", file_name: "n.txt", category: "payroll", content: "x" }],
    },
  });
  const portal = await openPortal({ backendUrl: backend.url, backendKey: backend.anonKey });
  t.after(() => portal.close());
  const { page } = portal;
  await page.fill("#email", "dj@lists.example");
  await page.fill("#password", "lists-test-pw-2");
  await page.click("#login-btn");
  await page.waitForSelector("#projects-list .card");
  await eventually(async () => (await page.textContent("#projects-list .card")).includes("Team:"));
  assert.match(await page.textContent("#projects-list .card"), new RegExp(`Team: Dev "DJ" O'Neil, Mina`));
  await page.waitForSelector("#docs-list .card", { state: "attached" });
  assert.equal(await page.textContent("#docs-list .card-title"), "💰 Filed by name");
  const refused = (await backend.requests({ method: "GET" })).filter((request) => request.status >= 400);
  assert.deepEqual(refused.filter((request) => ["projects", "employee_documents"].includes(request.table)), []);
});
