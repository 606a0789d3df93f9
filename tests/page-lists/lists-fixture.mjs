// The main screen's lists and checks: the page as served (with its probe, see the page harness) on
// the real markup, against the in-memory stand-in backend.
//
//   const lists = await openLists(browser, { tables: { notifications: [...] }, state: { currentEmployeeId: "e1" } });
//   await lists.call("fetchAndDisplayAlerts", "e1");
//   lists.backend.queries      // every query the page sent, as { table, action, columns, filters, ... }
//   await lists.toasts()       // [{ message, type }]
//   lists.agentCalls           // [{ command, args }] sent over the agent's bridge after start-up
import { openPortal } from "../support/page-harness.mjs";
import { FakeBackend } from "../support/fake-backend.mjs";

export { FakeBackend };

// The browser is the harness's own; kept so the tests read as before.
export async function launchBrowser() {
  return { close: async () => {} };
}

// The test's names of the page's session state, and where the state object keeps them.
const STATE_FIELDS = {
  currentEmployeeId: "employeeId",
  currentEmployeeName: "employeeName",
  currentEmployeeDept: "employeeDept",
  isTrackingEnabled: "trackingEnabled",
  currentShiftDate: "shiftDate",
  lastBroadcastCheck: "lastBroadcastCheck",
  lastOvertimeWarningDate: "lastOvertimeWarningDate",
};

export async function openLists(_browser, options = {}) {
  const {
    tables = {},
    state = {},
    storage = {},
    agent = {},
    timezoneId = "UTC",
    clockTime,
    showMainScreen = true,
  } = options;
  const backend = new FakeBackend(tables);
  const portal = await openPortal({
    probe: true,
    fakeBackend: backend,
    bridge: agent,
    timezoneId,
    locale: "en-US",
    localStorage: Object.keys(storage).length > 0 ? storage : undefined,
    clockTime,
    goto: false,
  });
  const { page } = portal;
  if (clockTime !== undefined) await page.clock.setFixedTime(clockTime);
  await portal.load();
  await page.waitForFunction(() => window.__page && window.__page.state.client !== null, null, {
    polling: 20,
    timeout: 10000,
  });
  if (showMainScreen) {
    await page.evaluate(() => {
      document.getElementById("login-screen")?.classList.add("hidden");
      document.getElementById("success-screen")?.classList.remove("hidden");
    });
  }
  const set = (values) =>
    page.evaluate(
      ([fields, entries]) => {
        for (const [name, value] of Object.entries(entries)) window.__page.state[fields[name]] = value;
      },
      [STATE_FIELDS, values],
    );
  await set(state);

  return {
    page,
    portal,
    backend,
    get agentCalls() {
      return portal.bridgeCalls().filter((call) => call.command !== "get_supabase_config");
    },
    get consoleLines() {
      return portal.consoleLines().map((line) => line.text);
    },
    get pageErrors() {
      return portal.pageErrors();
    },
    answerAgent: (command, answer) => portal.answer(command, answer),
    call: (name, ...args) => page.evaluate(([fn, fnArgs]) => window.__page.functions[fn](...fnArgs), [name, args]),
    set,
    state: () =>
      page.evaluate((fields) => {
        const current = window.__page.state;
        const named = Object.fromEntries(Object.entries(fields).map(([name, field]) => [name, current[field]]));
        return {
          ...named,
          hasClient: current.client !== null,
          knownProjectIds: [...current.tasks.knownIds],
          lastProjectsJson: current.tasks.lastJson,
          timers: current.tasks.timers.size,
        };
      }, STATE_FIELDS),
    dropClient: () => page.evaluate(() => (window.__page.state.client = null)),
    toasts: () => portal.toasts(),
    storage: (key) => page.evaluate((k) => localStorage.getItem(k), key),
    text: (selector) => page.locator(selector).innerText(),
    // Shows one tab's panel as the tab switch does.
    showTab: (paneId) =>
      page.evaluate((id) => {
        document.querySelectorAll(".tab-pane").forEach((pane) => pane.classList.toggle("hidden", pane.id !== id));
        document.querySelectorAll(".tab-pane").forEach((pane) => pane.classList.toggle("active", pane.id === id));
      }, paneId),
    close: () => portal.close(),
  };
}

// Polls `probe` (async, in the test process) until it returns a truthy value; no page timers involved.
export async function eventually(probe, { timeout = 30000, interval = 20 } = {}) {
  const deadline = Date.now() + timeout;
  for (;;) {
    const value = await probe();
    if (value) return value;
    if (Date.now() > deadline) throw new Error(`condition not met within ${timeout} ms: ${probe}`);
    await new Promise((resolve) => setTimeout(resolve, interval));
  }
}
