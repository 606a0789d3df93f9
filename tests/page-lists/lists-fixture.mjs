// Runs the main screen's list and check functions of src/main.js in headless Chromium, on the real
// markup of src/index.html, against an in-memory stand-in for the backend.
//
//   const browser = await launchBrowser();
//   const lists = await openLists(browser, { tables: { notifications: [...] }, state: { currentEmployeeId: "e1" } });
//   await lists.call("fetchAndDisplayAlerts", "e1");
//   lists.backend.queries      // every query the page sent, as { table, action, columns, filters, ... }
//   await lists.toasts()       // [{ message, type }]
//   lists.agentCalls           // [{ command, args }] sent over the agent's bridge
//
// Only the section of main.js below the "Lists and checks" marker is loaded: the page state it shares
// with the session code is declared here, and `showToast` records its toasts. The section's functions
// are reached through window.__lists.
import { chromium } from "playwright-core";
import { CHROMIUM_ARGS } from "../support/page-harness.mjs";
import { createServer } from "node:http";
import { readFile } from "node:fs/promises";
import path from "node:path";
import { fileURLToPath } from "node:url";

const repoRoot = path.resolve(path.dirname(fileURLToPath(import.meta.url)), "../..");
const SECTION_MARKER = "// ==== Lists and checks of the main screen ====";

export async function launchBrowser() {
  return chromium.launch({
    executablePath: process.env.TAVRIN_CHROMIUM ?? "/usr/bin/chromium",
    headless: true,
    args: CHROMIUM_ARGS,
  });
}

export async function readListsSection() {
  const source = await readFile(path.join(repoRoot, "src/main.js"), "utf8");
  const start = source.indexOf(SECTION_MARKER);
  if (start < 0) throw new Error("main.js has no lists section marker");
  return sharedDateHelpers(source) + source.slice(start);
}

// The session section's date helpers, which the lists use: taken from main.js as they are.
function sharedDateHelpers(source) {
  const begin = source.indexOf("const INDIA_DATE_FORMAT");
  const end = source.indexOf("\n}\n", source.indexOf("function getTodayDate()"));
  if (begin < 0 || end < 0) throw new Error("main.js has no India date helpers");
  return source.slice(begin, end + 3);
}

const SHARED_STATE = [
  "supabaseClient",
  "currentEmployeeId",
  "currentEmployeeName",
  "currentEmployeeDept",
  "isTrackingEnabled",
  "currentShiftDate",
  "lastBroadcastCheck",
  "lastOvertimeWarningDate",
];

// The module the page loads instead of main.js: shared state, a recording toast, the section, hooks.
function composeScript(section) {
  const functionNames = [...section.matchAll(/^(?:async\s+)?function\s+(\w+)/gm)].map((match) => match[1]);
  return `
let supabaseClient = null;
let currentEmployeeId = null;
let currentEmployeeName = null;
let currentEmployeeDept = null;
let isTrackingEnabled = true;
let currentShiftDate = null;
let lastBroadcastCheck = new Date().toISOString();
let lastOvertimeWarningDate = null;
const knownProjectIds = new Set();
window.__toasts = [];
function showToast(message, type = "info") { window.__toasts.push({ message, type }); }
window.showToast = showToast;

${section}

supabaseClient = window.__makeFakeClient();
const sectionFunctions = { ${functionNames.join(", ")} };
window.__lists = {
  call: (name, ...args) => sectionFunctions[name](...args),
  set(state) {
    ${SHARED_STATE.map((name) => `if ("${name}" in state) ${name} = state.${name};`).join("\n    ")}
  },
  get: () => ({ ${SHARED_STATE.filter((name) => name !== "supabaseClient").join(", ")},
    hasClient: supabaseClient !== null, knownProjectIds: [...knownProjectIds],
    lastProjectsJson: typeof lastProjectsJson === "undefined" ? undefined : lastProjectsJson }),
  dropClient: () => { supabaseClient = null; },
};
attachRequestHandlers();
window.__listsReady = true;
`;
}

// In-page client with the chained query shape of the backend's JavaScript client; the test process answers.
function fakeClientScript() {
  window.__makeFakeClient = () => {
    class Query {
      constructor(table) {
        this.q = { table, action: "select", columns: "*", filters: [], order: [], limit: null, single: null };
      }
      select(columns = "*") {
        if (this.q.action === "select") this.q.columns = columns;
        return this;
      }
      insert(values) {
        Object.assign(this.q, { action: "insert", values });
        return this;
      }
      update(values) {
        Object.assign(this.q, { action: "update", values });
        return this;
      }
      filter(op, column, value) {
        this.q.filters.push({ op, column, value });
        return this;
      }
      eq(c, v) { return this.filter("eq", c, v); }
      neq(c, v) { return this.filter("neq", c, v); }
      lt(c, v) { return this.filter("lt", c, v); }
      lte(c, v) { return this.filter("lte", c, v); }
      gt(c, v) { return this.filter("gt", c, v); }
      gte(c, v) { return this.filter("gte", c, v); }
      like(c, v) { return this.filter("like", c, v); }
      in(c, v) { return this.filter("in", c, v); }
      order(column, { ascending = true } = {}) {
        this.q.order.push({ column, ascending });
        return this;
      }
      limit(count) {
        this.q.limit = count;
        return this;
      }
      single() {
        this.q.single = "single";
        return this;
      }
      maybeSingle() {
        this.q.single = "maybe";
        return this;
      }
      then(resolve, reject) {
        return window.__backendQuery(JSON.parse(JSON.stringify(this.q))).then((answer) => {
          if (answer && answer.thrown) throw new Error(answer.thrown);
          return answer;
        }).then(resolve, reject);
      }
    }
    return { from: (table) => new Query(table) };
  };
  window.__TAVRIN__ = { core: { invoke: (command, args) => window.__agentCall(command, args ?? null).then((answer) => {
    if (answer && "error" in answer) return Promise.reject(answer.error);
    return answer ? answer.result : null;
  }) } };
}

function likeToRegExp(pattern) {
  const escaped = String(pattern).replace(/[.*+?^${}()|[\]\\]/g, "\\$&");
  return new RegExp(`^${escaped.replace(/%/g, ".*").replace(/_/g, ".")}$`, "s");
}

function matchesFilter(row, { op, column, value }) {
  const cell = row[column];
  switch (op) {
    case "eq":
      return cell !== null && cell !== undefined && String(cell) === String(value);
    case "neq":
      return String(cell) !== String(value);
    case "lt":
      return cell != null && cell < value;
    case "lte":
      return cell != null && cell <= value;
    case "gt":
      return cell != null && cell > value;
    case "gte":
      return cell != null && cell >= value;
    case "like":
      return cell != null && likeToRegExp(value).test(String(cell));
    case "in":
      return cell != null && value.map(String).includes(String(cell));
    default:
      throw new Error(`fake backend: filter ${op} not supported`);
  }
}

function project(row, columns) {
  if (columns.trim() === "*") return { ...row };
  const picked = {};
  for (const column of columns.split(",").map((name) => name.trim())) picked[column] = row[column] ?? null;
  return picked;
}

// Tables in memory with the backend's filters, order, limit and single-row forms.
export class FakeBackend {
  constructor(tables = {}) {
    this.tables = structuredClone(tables);
    this.queries = [];
    this.faults = [];
    this.holds = [];
    this.nextId = 9000;
  }

  rows(table) {
    return this.tables[table] ?? (this.tables[table] = []);
  }

  // Queries matching `match` (a function of the query) answer `answer`: { error } or { thrown }.
  fail(match, answer = { error: { message: "backend refused" } }) {
    this.faults.push({ match, answer });
  }

  // Queries matching `match` wait until the returned release() is called.
  hold(match) {
    let release;
    const gate = new Promise((resolve) => (release = resolve));
    this.holds.push({ match, gate });
    return release;
  }

  queriesOf(table, action = "select") {
    return this.queries.filter((query) => query.table === table && query.action === action);
  }

  async handle(query) {
    this.queries.push(query);
    const hold = this.holds.find(({ match }) => match(query));
    if (hold) {
      this.holds.splice(this.holds.indexOf(hold), 1);
      await hold.gate;
    }
    const fault = this.faults.find(({ match }) => match(query));
    if (fault) return { data: null, ...fault.answer };

    const table = this.rows(query.table);
    if (query.action === "insert") {
      const values = Array.isArray(query.values) ? query.values : [query.values];
      for (const value of values) {
        table.push({ id: this.nextId++, created_at: new Date().toISOString(), ...value });
      }
      return { data: null, error: null };
    }
    let matched = table.filter((row) => query.filters.every((filter) => matchesFilter(row, filter)));
    if (query.action === "update") {
      for (const row of matched) Object.assign(row, structuredClone(query.values));
      return { data: null, error: null };
    }
    for (const { column, ascending } of [...query.order].reverse()) {
      matched = [...matched].sort((a, b) => {
        if (a[column] === b[column]) return 0;
        return (a[column] < b[column]) === ascending ? -1 : 1;
      });
    }
    if (query.limit !== null) matched = matched.slice(0, query.limit);
    const data = matched.map((row) => project(row, query.columns));
    if (query.single === "maybe" || query.single === "single") {
      if (data.length > 1 || (data.length === 0 && query.single === "single")) {
        return { data: null, error: { code: "PGRST116", message: "JSON object requested, multiple (or no) rows returned" } };
      }
      return { data: data[0] ?? null, error: null };
    }
    return { data, error: null };
  }
}

// Serves src/ with main.js replaced by the composed lists script and the client library left out.
async function startServer(script) {
  const pageRoot = path.join(repoRoot, "src");
  const server = createServer(async (request, response) => {
    const urlPath = new URL(request.url, "http://localhost").pathname;
    if (urlPath === "/main.js") {
      response.writeHead(200, { "Content-Type": "text/javascript; charset=utf-8" });
      response.end(script);
      return;
    }
    if (urlPath === "/assets/supabase.js") {
      response.writeHead(200, { "Content-Type": "text/javascript; charset=utf-8" });
      response.end("");
      return;
    }
    const file = urlPath === "/" ? "index.html" : urlPath.slice(1);
    try {
      const body = await readFile(path.join(pageRoot, path.normalize(file)));
      const type = file.endsWith(".css") ? "text/css" : "text/html; charset=utf-8";
      response.writeHead(200, { "Content-Type": type });
      response.end(body);
    } catch {
      response.writeHead(404);
      response.end();
    }
  });
  await new Promise((resolve) => server.listen(0, "127.0.0.1", resolve));
  return { origin: `http://127.0.0.1:${server.address().port}`, close: () => new Promise((r) => server.close(r)) };
}

export async function openLists(browser, options = {}) {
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
  const agentCalls = [];
  const agentAnswers = { ...agent };
  const consoleLines = [];
  const pageErrors = [];

  const server = await startServer(composeScript(await readListsSection()));
  const context = await browser.newContext({ timezoneId, locale: "en-US", viewport: { width: 660, height: 560 } });
  await context.exposeBinding("__backendQuery", (_source, query) => backend.handle(query));
  await context.exposeBinding("__agentCall", (_source, command, args) => {
    agentCalls.push({ command, args });
    return command in agentAnswers ? agentAnswers[command] : { result: null };
  });
  await context.addInitScript(fakeClientScript);
  await context.addInitScript((entries) => {
    if (sessionStorage.getItem("__seeded")) return;
    sessionStorage.setItem("__seeded", "1");
    for (const [key, value] of Object.entries(entries)) localStorage.setItem(key, value);
  }, storage);

  const page = await context.newPage();
  page.on("console", (message) => consoleLines.push(message.text()));
  page.on("pageerror", (error) => pageErrors.push(error));
  if (clockTime !== undefined) {
    await page.clock.install({ time: clockTime });
    await page.clock.setFixedTime(clockTime);
  }
  await page.goto(`${server.origin}/index.html`, { waitUntil: "load" });
  await page.waitForFunction(() => window.__listsReady === true, null, { polling: 20, timeout: 10000 });
  if (showMainScreen) {
    await page.evaluate(() => {
      document.getElementById("login-screen")?.classList.add("hidden");
      document.getElementById("success-screen")?.classList.remove("hidden");
    });
  }
  await page.evaluate((values) => window.__lists.set(values), state);

  const lists = {
    page,
    backend,
    agentCalls,
    consoleLines,
    pageErrors,
    answerAgent: (command, answer) => (agentAnswers[command] = answer),
    call: (name, ...args) => page.evaluate(([fn, fnArgs]) => window.__lists.call(fn, ...fnArgs), [name, args]),
    set: (values) => page.evaluate((v) => window.__lists.set(v), values),
    state: () => page.evaluate(() => window.__lists.get()),
    toasts: () => page.evaluate(() => window.__toasts.slice()),
    storage: (key) => page.evaluate((k) => localStorage.getItem(k), key),
    text: (selector) => page.locator(selector).innerText(),
    // Shows one tab's panel as the tab switch does (the switch itself is not part of this section).
    showTab: (paneId) =>
      page.evaluate((id) => {
        document.querySelectorAll(".tab-pane").forEach((pane) => pane.classList.toggle("hidden", pane.id !== id));
        document.querySelectorAll(".tab-pane").forEach((pane) => pane.classList.toggle("active", pane.id === id));
      }, paneId),
    close: async () => {
      await context.close();
      await server.close();
    },
  };
  return lists;
}

// Polls `probe` (async, in the test process) until it returns a truthy value; no page timers involved.
export async function eventually(probe, { timeout = 5000, interval = 20 } = {}) {
  const deadline = Date.now() + timeout;
  for (;;) {
    const value = await probe();
    if (value) return value;
    if (Date.now() > deadline) throw new Error(`condition not met within ${timeout} ms: ${probe}`);
    await new Promise((resolve) => setTimeout(resolve, interval));
  }
}
