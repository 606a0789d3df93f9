// The whole road in the real program: sign in by typing into the window, track a known application,
// sign out. Runs inside xvfb-run and dbus-run-session (see CMakeLists.txt); starts openbox itself.
// Assertions are made in the local backend; screenshots of both screens go to TAVRIN_ARTIFACTS.
import { test, before, after } from "node:test";
import assert from "node:assert/strict";
import { existsSync, rmSync } from "node:fs";
import path from "node:path";
import { fileURLToPath } from "node:url";
import { startLocalBackend } from "../support/local-backend.mjs";
import { Programs, startAgentInFreshHome, activate, clickAt, looksRendered, pause as sleep, screenshot as pictureOf, typeSignIn, until, windowOf } from "../support/x-desktop.mjs";

const repoRoot = path.resolve(path.dirname(fileURLToPath(import.meta.url)), "../..");
const AGENT = process.env.TAVRIN_AGENT ?? path.join(repoRoot, "build/agent/tavrin-agent");
const ARTIFACTS = process.env.TAVRIN_ARTIFACTS ?? path.join(repoRoot, "test-artifacts/e2e");
// The agent is built against the local backend's default address.
const BACKEND_PORT = 54321;

const EMAIL = "road.tester@tavrin.example";
const PASSWORD = "road-test-password";
const EMPLOYEE_ID = "EMP900";
const SEED = {
  users: [{ email: EMAIL, password: PASSWORD }],
  tables: {
    employees: [{ id: EMPLOYEE_ID, name: "Road Tester", department: "QA", email: EMAIL }],
    department_settings: [{ department_name: "QA", is_tracking_enabled: true }],
    app_classifications: [
      { process_name: "xterm", category: "development" },
      { process_name: "firefox", category: "browsing" },
    ],
  },
};

// Where the page's controls sit in the fixed 660 × 560 window (the layout has no size-dependent rules).
const EMAIL_FIELD = [330, 268];
const SYSTEM_TAB = [342, 172];
const SIGN_OUT_BUTTON = [330, 381];

const programs = new Programs();
let backend;
let agentHome;
let agent;

const todayInIndia = () => new Date().toLocaleDateString("en-CA", { timeZone: "Asia/Kolkata" });

const screenshot = (window, name) => pictureOf(window, ARTIFACTS, name);
const rows = (table, query) => backend.rows(table, query);

before(async () => {
  assert.ok(existsSync(AGENT), `agent not built: ${AGENT}`);
  programs.start("openbox", ["--sm-disable"]);
  await sleep(500);
  backend = await startLocalBackend({ port: BACKEND_PORT, seed: SEED });

  ({ agent, home: agentHome } = startAgentInFreshHome(programs, AGENT, "tavrin-e2e-"));
});

after(async () => {
  programs.stopAll();
  await backend?.stop();
  console.log(`agent output:\n${agent?.output.slice(-4000) ?? ""}`);
  if (agentHome) rmSync(agentHome, { recursive: true, force: true });
});

let agentWindow = null;

test("sign in, track the foreground application, sign out", { timeout: 360000 }, async () => {
  try {
    await wholeRoad();
  } catch (error) {
    if (agentWindow) screenshot(agentWindow, "failure.png");
    const log = await backend.requests({ table: "attendance_records" }).catch(() => []);
    console.log("attendance requests:", JSON.stringify(log.map((r) => [r.method, r.raw_query, r.body, r.status])));
    throw error;
  }
});

async function wholeRoad() {
  agentWindow = await until("the agent's window", () => windowOf(agent.pid, "^Tavrin Agent$"), 30000);
  // The page has no network traffic before sign-in: wait until the window shows it.
  await until("the login screen", () => looksRendered(screenshot(agentWindow, "login-screen.png")), 90000);
  await sleep(2000);
  screenshot(agentWindow, "login-screen.png");

  await typeSignIn(agentWindow, EMAIL_FIELD, EMAIL, PASSWORD);

  const today = todayInIndia();
  const [attendance] = await until(
    "today's attendance row",
    async () => {
      const found = await rows("attendance_records", { employee_id: `eq.${EMPLOYEE_ID}`, date: `eq.${today}` });
      return found.length ? found : null;
    },
    30000,
  );
  assert.equal(attendance.status, "present");
  assert.match(attendance.check_in, /^\d\d:\d\d:\d\d/);
  assert.equal(attendance.check_out, null);
  await until("config.json written by the start of tracking", () => existsSync(path.join(agentHome, "config.json")), 30000);
  await sleep(1500);
  screenshot(agentWindow, "main-screen.png");

  // A known application in front: its activity is reported under its classification.
  const xterm = programs.start("xterm", ["-title", "road-test-terminal", "-e", "sleep", "600"]);
  const terminal = await until("the terminal window", () => windowOf(xterm.pid, "road-test-terminal"), 20000);
  activate(terminal);

  const tracked = await until(
    "raw-log rows of the terminal",
    async () => {
      const found = await rows("screentime_raw_logs", { employee_id: `eq.${EMPLOYEE_ID}`, process_name: "eq.xterm" });
      return found.length ? found : null;
    },
    60000,
  );
  assert.ok(tracked.every((row) => row.duration_seconds > 0));

  // A minute of terminal time reaches the daily summary.
  const [summary] = await until(
    "a daily summary of the terminal",
    async () => {
      const found = await rows("screentime_daily_summary", { employee_id: `eq.${EMPLOYEE_ID}`, app_name: "eq.xterm" });
      return found.length && found[0].total_minutes >= 1 ? found : null;
    },
    150000,
  );
  assert.equal(summary.category, "development");
  assert.equal(summary.date, today);

  // Sign out from the System tab.
  activate(agentWindow);
  clickAt(agentWindow, SYSTEM_TAB);
  await sleep(500);
  clickAt(agentWindow, SIGN_OUT_BUTTON);

  const [closed] = await until(
    "the check-out stamp",
    async () => {
      const found = await rows("attendance_records", { employee_id: `eq.${EMPLOYEE_ID}`, date: `eq.${today}` });
      return found.length && found[0].check_out ? found : null;
    },
    20000,
  );
  assert.match(closed.check_out, /^\d\d:\d\d:\d\d$/);
  await until("config.json removed", () => !existsSync(path.join(agentHome, "config.json")), 10000);

  // Tracking has stopped: no more raw-log rows arrive (a flush in flight may still land first).
  await sleep(6000);
  const settledCount = (await rows("screentime_raw_logs", { employee_id: `eq.${EMPLOYEE_ID}` })).length;
  await sleep(16000);
  assert.equal((await rows("screentime_raw_logs", { employee_id: `eq.${EMPLOYEE_ID}` })).length, settledCount);
  screenshot(agentWindow, "after-sign-out.png");
}
