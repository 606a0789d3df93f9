// The portal page in the real agent's WebKitGTK window: sign in by typing, check that the workday the
// page computed (the India date, built from formatter parts because WebKitGTK formats "en-CA" dates
// as MM/DD/YYYY) is today's, then open every tab and keep a screenshot of each in TAVRIN_ARTIFACTS;
// then the offline-time dialog's time fields, and Retract's question as a dialog of the window.
// Runs inside xvfb-run and dbus-run-session (see CMakeLists.txt); starts openbox itself.
import { test, before, after } from "node:test";
import assert from "node:assert/strict";
import { copyFileSync, rmSync } from "node:fs";
import path from "node:path";
import { AGENT, ARTIFACTS, startWindowDesktop, stopWindowDesktop } from "./window-fixture.mjs";
import { Programs, activate, changedBox, clickAt, looksRendered, pause, run, screenPicture, screenshot as pictureOf, typeSignIn, until, windowNamed, windowOf, windowsOf } from "../support/x-desktop.mjs";


const EMAIL = "window.tester@tavrin.example";
const PASSWORD = "window-test-password";
const EMPLOYEE_ID = "EMP910";
// Long enough to crowd the header beside the avatar.
const NAME = "Window Tester Maximilian Alexandrovich Vanderbilt-Featherstonehaugh";
const indiaDate = (offsetDays = 0) =>
  new Date(Date.now() + offsetDays * 86400000).toLocaleDateString("en-CA", { timeZone: "Asia/Kolkata" });
const ago = (minutes) => new Date(Date.now() - minutes * 60000).toISOString();
const mine = { employee_id: EMPLOYEE_ID, employee_name: NAME };
const LONG_FILE_NAME = `${"offer_letter_signed_".repeat(13)}.dat`.slice(-255);
const SEED = {
  users: [{ email: EMAIL, password: PASSWORD }],
  tables: {
    employees: [{ id: EMPLOYEE_ID, name: NAME, department: "QA", email: EMAIL }],
    department_settings: [{ department_name: "QA", is_tracking_enabled: true }],
    projects: [
      { ...mine, name: "Release notes", description: "Draft the notes", status: "active", deadline: "2030-01-01T00:00:00Z" },
      { ...mine, name: "Test plan", description: "Reviewed by HR", status: "in_review" },
      { ...mine, name: "Old audit", status: "done" },
    ],
    employee_documents: [
      // A name of 255 bytes without a break, of a type that is saved but not opened: its toast wraps too.
      { employee_id: EMPLOYEE_ID, title: "Offer Letter", file_name: LONG_FILE_NAME, category: "onboarding", content: "x" },
      { employee_id: EMPLOYEE_ID, title: "Payslip March", file_name: "march.txt", category: "payroll", content: "y" },
      // A file name without a break opportunity must wrap inside its card.
      { employee_id: EMPLOYEE_ID, title: "Statement", file_name: `${"salary_statement_".repeat(4)}final.pdf`, category: "payroll", content: "z" },
    ],
    manual_time_requests: [
      { ...mine, task_name: "Site visit", start_time: ago(300), end_time: ago(210), duration_seconds: 5400, reason: "Client", status: "approved" },
    ],
    leave_requests: [
      { ...mine, start_date: indiaDate(10), end_date: indiaDate(12), reason: "Family visit", status: "pending" },
      { ...mine, start_date: indiaDate(-20), end_date: indiaDate(-19), reason: "Sick", status: "approved" },
    ],
    notifications: [
      { type: "info", title: "[broadcast:all]Office closed Friday", message: "Enjoy the long weekend." },
      { type: "warning", title: "[broadcast:dept:QA]Release freeze", message: "No merges after 18:00." },
    ],
  },
};

// Where the page's controls sit in the fixed 660 × 560 window (the layout has no size-dependent rules).
const EMAIL_FIELD = [330, 273];
const TABS = [
  ["tab-tasks", [180, 172], "projects"],
  ["tab-docs", [238, 172], "employee_documents"],
  ["tab-report", [296, 172], null],
  ["tab-settings", [342, 172], null],
  ["tab-logs", [389, 172], "manual_time_requests"],
  ["tab-notifications", [435, 172], "notifications"],
  ["tab-leave", [480, 172], "leave_requests"],
];

const programs = new Programs();
let backend;
let agentHome;
let agent;
let agentWindow = null;
let otherWindow = null;

const screenshot = (name) => pictureOf(agentWindow, ARTIFACTS, name);

// The agent rests its decorative motion while another window is active, so pictures of a
// window in the background change only when the page itself changes.
function activateOtherWindow() {
  activate(otherWindow);
}

// At most one line of text may change in a settled window: a task's countdown ticks on, and on a
// loaded machine several of its digits change between two pictures.
const TICKING_LINE = [240, 24];
const withinTickingLine = ([width, height]) => width <= TICKING_LINE[0] && height <= TICKING_LINE[1];

// A screenshot taken once the window has stopped changing (the list drawn), with the agent's
// window in the background. With `changedFrom` (an earlier picture), only once the window shows
// more than a ticking line of change from it: a click that a busy web view has not yet handled
// leaves the window as it was, and as settled.
async function settledScreenshot(name, { changedFrom = null } = {}) {
  activateOtherWindow();
  const previous = path.join(ARTIFACTS, `previous-${name}`);
  let havePrevious = false;
  const file = await until(`a settled ${name}`, () => {
    const current = screenshot(name);
    const settled =
      havePrevious &&
      withinTickingLine(changedBox(previous, current)) &&
      (changedFrom === null || !withinTickingLine(changedBox(changedFrom, current))) &&
      looksRendered(current);
    copyFileSync(current, previous);
    havePrevious = true;
    return settled ? current : null;
  });
  rmSync(previous, { force: true });
  return file;
}

function pixel(file, [x, y]) {
  const text = run("convert", file, "-format", `%[pixel:p{${x},${y}}]`, "info:");
  return (/\((\d+),(\d+),(\d+)/.exec(text) ?? []).slice(1).map(Number);
}

// The avatar (a blue circle) where the header sits on the Report Issue tab, whose panel is taller
// than the window and so starts at the window's top.
const AVATAR = [161, 45]; // left of its letter
const isAvatarBlue = ([red, green, blue]) => blue > 150 && blue - red > 100;
const DESCRIPTION_BOX = [330, 445];
// Rows through the first toast, whose red left edge marks an error (toasts sit 20 px from the top right).
const TOAST_AREA = { x: 130, y: 36, width: 520, height: 6 };
const isErrorRed = ([, , red, green, blue]) => red > 200 && green < 110 && blue < 110;
// Between the download buttons' right edge and the cards' right edge, beside the documents' lines.
const RIGHT_OF_DOWNLOAD_BUTTONS = { x: 497, y: 262, width: 7, height: 238 };

// The pixels of a region as [x, y, red, green, blue], read in one pass.
function pixelsOf(file, { x, y, width, height }) {
  const text = run("convert", file, "-crop", `${width}x${height}+${x}+${y}`, "+repage", "txt:-");
  return [...text.matchAll(/^(\d+),(\d+): \((\d+),(\d+),(\d+)/gm)].map((m) => m.slice(1).map(Number).map((v, i) => (i === 0 ? v + x : i === 1 ? v + y : v)));
}
const isText = ([, , red, green, blue]) => red + green + blue < 500;

// How wide the avatar's circle is along the row through its middle.
function avatarWidth(file) {
  const blue = pixelsOf(file, { x: 120, y: AVATAR[1], width: 140, height: 1 }).filter(([, , r, g, b]) => isAvatarBlue([r, g, b]));
  return blue.length === 0 ? 0 : blue.at(-1)[0] - blue[0][0] + 1;
}

// The first row, going down column `x` from `y`, where the description box's grey gives way.
function boxBottom(file, [x, y]) {
  const column = pixelsOf(file, { x, y, width: 1, height: 560 - y });
  const inBox = ([, , r, g, b]) => Math.max(r, g, b) - Math.min(r, g, b) < 12 && r > 150 && r < 225;
  const end = column.findIndex((pixel) => !inBox(pixel));
  return end === -1 ? 560 : y + end;
}

async function pageReads(table) {
  return (await backend.requests({ table, method: "GET" })).filter((request) => request.caller !== "anon").length;
}

before(async () => {
  ({ backend, agent, home: agentHome } = await startWindowDesktop(programs, SEED, "tavrin-page-window-"));
});

after(() => stopWindowDesktop(programs, { backend, home: agentHome }));

test("in the real window: sign in, today's workday in India, and every tab", { timeout: 900000 }, async () => {
  try {
    agentWindow = await until("the agent's window", () => windowOf(agent.pid, "^Tavrin Agent$"));
    // Started once the window manager manages windows (an earlier window may stay unmapped).
    programs.start("xterm", ["-geometry", "40x5+900+800", "-title", "other window"]);
    otherWindow = await until("the other window", () => windowNamed("^other window$"));
    await until("the login screen", () => looksRendered(screenshot("login-screen.png")));
    let shown = await settledScreenshot("login-screen.png");

    await typeSignIn(agentWindow, EMAIL_FIELD, EMAIL, PASSWORD);

    // The page wrote the attendance row under the date it computed in WebKitGTK.
    const [attendance] = await until(
      "today's attendance row",
      async () => {
        const found = await backend.rows("attendance_records", { employee_id: `eq.${EMPLOYEE_ID}` });
        return found.length ? found : null;
      },
    );
    assert.equal(attendance.date, indiaDate(), "the page's workday is today's date in India, YYYY-MM-DD");
    assert.equal(attendance.status, "present");

    for (const [target, position, table] of TABS) {
      const readsBefore = table ? await pageReads(table) : 0;
      clickAt(agentWindow, position);
      // Each list tab fetches its list when chosen; wait for that read before the picture.
      if (table) await until(`the ${target} list read`, async () => (await pageReads(table)) > readsBefore);
      const file = await settledScreenshot(`${target}.png`, { changedFrom: shown });
      shown = file;
      if (target === "tab-docs") {
        const strayText = pixelsOf(file, RIGHT_OF_DOWNLOAD_BUTTONS).filter(isText);
        assert.deepEqual(strayText.slice(0, 3), [], "long file names wrap inside their cards");
      }
      if (target !== "tab-report") continue;

      assert.ok(avatarWidth(file) >= 38, `the avatar keeps its circle beside a long name: ${avatarWidth(file)} px wide`);
      // Focus moving below the fold (the description box, then Tab) must not scroll the page away.
      assert.ok(isAvatarBlue(pixel(file, AVATAR)), `avatar at the top: ${pixel(file, AVATAR)}`);
      clickAt(agentWindow, DESCRIPTION_BOX);
      run("xdotool", "key", "Tab");
      run("xdotool", "key", "Tab");
      const focused = await settledScreenshot("tab-report-focus-below.png");
      assert.ok(isAvatarBlue(pixel(focused, AVATAR)), `the header stays: ${pixel(focused, AVATAR)}`);

      // Drag the description box's corner far down, then click "Submit Report" where it is now: the
      // empty form answers with its error toast.
      const bottom = boxBottom(focused, DESCRIPTION_BOX);
      const corner = [488, bottom - 4];
      run("xdotool", "mousemove", "--window", agentWindow, ...corner.map(String), "mousedown", "1");
      for (let step = 1; step <= 10; step += 1) {
        run("xdotool", "mousemove", "--window", agentWindow, String(corner[0]), String(corner[1] + step * 15));
      }
      run("xdotool", "mouseup", "1");
      const grown = await settledScreenshot("tab-report-grown.png");
      const grownBottom = boxBottom(grown, DESCRIPTION_BOX);
      assert.ok(grownBottom > bottom, `the box grew: ${bottom} → ${grownBottom}`);
      assert.ok(grownBottom <= 560 - 45, `room for Submit Report below the box: it ends at ${grownBottom}`);
      activate(agentWindow);
      clickAt(agentWindow, [470, grownBottom + 31]); // the middle of the button, 16 + 16 px below the box
      await until(
        "the empty form's error toast",
        () => pixelsOf(screenshot("tab-report-submitted.png"), TOAST_AREA).some(isErrorRed),
      );
    }
  } catch (error) {
    if (agentWindow) screenshot("failure.png");
    console.log(`agent output:\n${agent?.output.slice(-4000) ?? ""}`);
    throw error;
  }
});

// Runs one window step after the sign-in above; on a failure keeps a picture and the agent's output.
async function inSignedInWindow(step) {
  assert.ok(agentWindow, "the window signed in");
  try {
    await step();
  } catch (error) {
    screenshot("failure.png");
    console.log(`agent output:\n${agent?.output.slice(-4000) ?? ""}`);
    throw error;
  }
}

const WORK_LOGS_TAB = [389, 172];
const LOG_OFFLINE_TIME = [412, 241];
// The two time fields of the offline-time dialog (inside their borders), the hour part of the
// first, and the dialog's Cancel button.
const START_TIME_BOX = { x: 160, y: 284, width: 158, height: 32 };
const END_TIME_BOX = { x: 341, y: 284, width: 158, height: 32 };
const START_HOUR = [175, 300];
const OFFLINE_CANCEL = [345, 437];
// A filled time field's text is black; the light text colour's darkest pixels add up to about 235.
const isDarkText = ([, , red, green, blue]) => red + green + blue < 150;
const hasDarkText = (file, box) => pixelsOf(file, box).some(isDarkText);
// Whether anything is drawn in the box: a pixel far from the box's most common colour.
function hasMarks(file, box) {
  const pixels = pixelsOf(file, box).map(([, , red, green, blue]) => red + green + blue);
  const counts = new Map();
  for (const sum of pixels) counts.set(sum, (counts.get(sum) ?? 0) + 1);
  const background = [...counts].sort((a, b) => b[1] - a[1])[0][0];
  return pixels.some((sum) => Math.abs(sum - background) > 60);
}

test("in the real window: the offline-time dialog shows empty time fields with no time, filled ones in dark text", { timeout: 600000 }, () =>
  inSignedInWindow(async () => {
    activate(agentWindow);
    clickAt(agentWindow, WORK_LOGS_TAB);
    clickAt(agentWindow, LOG_OFFLINE_TIME);
    try {
      const empty = await settledScreenshot("offline-time-empty.png");
      // No time at all, not even a light one that could pass for a value.
      assert.deepEqual([hasMarks(empty, START_TIME_BOX), hasMarks(empty, END_TIME_BOX)], [false, false]);

      // While it is being typed (the hour chosen, not yet the minute), the focused field shows it;
      // the picture is taken with the window active, as a field of an inactive window has no focus.
      activate(agentWindow);
      clickAt(agentWindow, START_HOUR);
      run("xdotool", "key", "Up");
      const typing = await until(
        "the time being typed shown",
        () => {
          const file = screenshot("offline-time-start-typing.png");
          return hasMarks(file, START_TIME_BOX) ? file : null;
        },
        20000,
      );
      assert.equal(hasMarks(typing, END_TIME_BOX), false);

      // The first hour and minute the arrow keys offer: "00:00".
      run("xdotool", "key", "--delay", "200", "Right", "Up");
      const filled = await settledScreenshot("offline-time-start-filled.png");
      assert.deepEqual([hasDarkText(filled, START_TIME_BOX), hasMarks(filled, END_TIME_BOX)], [true, false]);
    } finally {
      activate(agentWindow);
      clickAt(agentWindow, OFFLINE_CANCEL);
    }
  }),
);

const TASKS_TAB = [180, 172];
const TASK_LIST = [330, 400];
// "Retract Submission" on the task under review, with the list scrolled to its end.
const RETRACT = [326, 335];

async function testPlanStatus() {
  const [row] = await backend.rows("projects", { name: "eq.Test plan" });
  return row.status;
}

// The window of the agent titled like its main window that is not the main window: a dialog of it.
const agentDialog = () => windowsOf(agent.pid, "^Tavrin Agent$").find((window) => window !== agentWindow) ?? null;

test("in the real window: Retract asks under the window's own title, and only an accepted question retracts", { timeout: 600000 }, () =>
  inSignedInWindow(async () => {
    activate(agentWindow);
    clickAt(agentWindow, TASKS_TAB);
    for (let notch = 0; notch < 10; notch += 1) {
      run("xdotool", "mousemove", "--window", agentWindow, ...TASK_LIST.map(String), "click", "5");
    }
    await settledScreenshot("tasks-scrolled.png");
    activate(agentWindow);
    clickAt(agentWindow, RETRACT);
    const declined = await until("the confirmation dialog", agentDialog);
    // A dialog of the main window: the window manager keeps it over that window.
    assert.match(run("xprop", "-id", declined, "WM_TRANSIENT_FOR"), new RegExp(`window id # 0x0*${Number(agentWindow).toString(16)}$`));
    await pause(1000);
    screenPicture(ARTIFACTS, "retract-confirmation.png");
    activate(declined);
    run("xdotool", "key", "Escape");
    await until("the dialog gone", () => !agentDialog());
    assert.equal(await testPlanStatus(), "in_review");

    activate(agentWindow);
    clickAt(agentWindow, RETRACT);
    const accepted = await until("the confirmation dialog again", agentDialog);
    activate(accepted);
    run("xdotool", "key", "Return");
    await until("the task back to active", async () => (await testPlanStatus()) === "active");
    assert.equal(agentDialog(), null);
    // The declined question wrote nothing: one change of the task in all.
    assert.equal((await backend.requests({ table: "projects", method: "PATCH" })).length, 1);
  }),
);

const DOCUMENTS_TAB = [238, 172];
// The Download buttons' column, and their light blue fill.
const DOWNLOAD_COLUMN = 462;
const isDownloadFill = ([, , red, green, blue]) => Math.abs(red - 226) < 8 && Math.abs(green - 236) < 8 && blue > 245;
// Rows through the first toast (20 px from the top of the window), and the success toast's green edge.
const TOAST_ROWS = { x: 0, y: 24, width: 660, height: 30 };
const isSuccessGreen = ([, , red, green, blue]) => red < 60 && green > 160 && blue > 100 && blue < 160;

test("in the real window: the toast naming a saved document with a long unbroken name stays inside the window", { timeout: 600000 }, () =>
  inSignedInWindow(async () => {
    activate(agentWindow);
    const readsBefore = await pageReads("employee_documents");
    clickAt(agentWindow, DOCUMENTS_TAB);
    await until("the documents list read", async () => (await pageReads("employee_documents")) > readsBefore, 20000);
    const list = await settledScreenshot("docs-long-name.png");
    // The first card's Download button: the first stretch of its fill down the buttons' column.
    const fill = pixelsOf(list, { x: DOWNLOAD_COLUMN, y: 250, width: 1, height: 250 }).filter(isDownloadFill);
    assert.ok(fill.length > 0, "a Download button");
    activate(agentWindow);
    clickAt(agentWindow, [DOWNLOAD_COLUMN + 10, fill[0][1] + 8]);
    // The toast's green left edge shows in the window while the toast lasts (3 s).
    const edge = await until(
      "the saved document's toast, its left edge in the window",
      () => {
        const green = pixelsOf(screenshot("docs-long-name-toast.png"), TOAST_ROWS).filter(isSuccessGreen);
        return green.length > 0 ? green[0] : null;
      },
      20000,
    );
    assert.ok(edge[0] >= 20, `the toast's left edge at x ${edge[0]}`);
  }),
);
