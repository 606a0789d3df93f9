// Runs the portal page in headless Chromium, the way the agent's window shows it.
//
//   const portal = await openPortal({ bridge: { pause_monitoring: { error: "boom" } } });
//   await portal.page.click("#login-btn");
//   portal.bridgeCalls()            // [{ command, args }, ...] in call order
//   portal.answer("exit_app", { error: "nope" })   // change an answer at run time
//   await portal.close();
//
// The page is served from a loopback origin (`src/` plus `/assets/supabase.js` from node_modules).
// A recording stand-in for the agent's bridge (`window.__TAVRIN__`) is injected before the page's
// scripts: each command answers `{ result }`, rejects with `{ error }` (a plain string, as the agent
// does), or stays pending with `{ pending: true }`; an answer given as a function of the arguments
// gives one of those, or a promise of one (the page waits for it). Unlisted commands answer null;
// `get_supabase_config` answers `{ url, key }` of the options (the local backend by default).
// `clockTime` installs Playwright's fake clock before the page loads, paused at that time: the page's
// clock and timers move only when the test drives them (portal.page.clock.runFor ...), so a slow
// step of the test never lets a page timer fire early.
//
// `/main.js` is the page script bundled from its modules (src/script/) the way the build bundles
// it. With `probe: true` the bundle also exposes the page's state and functions as window.__page;
// with `fakeBackend` (a FakeBackend) the page's backend client is the in-page stand-in that it answers.
// Every toast the page raises is recorded (portal.toasts()), also after it has gone.
import { chromium } from "playwright-core";
import { build } from "esbuild";
import { fakeClientScript } from "./fake-backend.mjs";
import { createServer } from "node:http";
import { mkdtemp, readFile, rm } from "node:fs/promises";
import { tmpdir } from "node:os";
import path from "node:path";
import { fileURLToPath } from "node:url";

const repoRoot = path.resolve(path.dirname(fileURLToPath(import.meta.url)), "../..");
const pageRoot = path.join(repoRoot, "src");
const scriptEntry = path.join(pageRoot, "script/main.js");
const probeEntry = path.join(repoRoot, "tests/support/page-probe.mjs");
const clientLibrary = path.join(repoRoot, "node_modules/@supabase/supabase-js/dist/umd/supabase.js");

export const WINDOW_SIZE = { width: 660, height: 560 };
export const DEFAULT_BACKEND_URL = "http://127.0.0.1:54321";
export const DEFAULT_BACKEND_KEY =
  "eyJhbGciOiJIUzI1NiIsInR5cCI6IkpXVCJ9.eyJpc3MiOiJ0YXZyaW4tbG9jYWwtYmFja2VuZCIsInJlZiI6InRhdnJpbi1sb2NhbCIsInJvbGUiOiJhbm9uIiwiaWF0IjoxNzY1OTI5NjAwLCJleHAiOjIwODE1NDg4MDB9.aNnayzaaPriSjQhVL2HENiAtF8XGN2gwataETutk_h0";

export const CHROMIUM_ARGS = [
  "--no-sandbox",
  "--disable-gpu",
  "--disable-background-networking",
  "--disable-component-update",
  "--disable-sync",
  "--no-first-run",
  "--disable-quic",
];

const CONTENT_TYPES = {
  ".html": "text/html; charset=utf-8",
  ".js": "text/javascript; charset=utf-8",
  ".css": "text/css; charset=utf-8",
  ".svg": "image/svg+xml",
};

// The page script bundled as the build does (agent/src/assets/embed.cmake), once per test process.
const bundles = new Map();
export function bundlePageScript({ probe = false } = {}) {
  const entry = probe ? probeEntry : scriptEntry;
  if (!bundles.has(entry)) {
    bundles.set(
      entry,
      build({ entryPoints: [entry], bundle: true, format: "esm", target: "es2020", write: false, logLevel: "warning" }).then(
        (result) => result.outputFiles[0].text,
      ),
    );
  }
  return bundles.get(entry);
}

// A script-free page on the portal's origin, for seeding its local storage before the portal loads.
const BLANK_PATH = "/__blank__";

// Serves the page like the agent's asset resolver: known files as themselves, anything else as index.html.
export async function startPageServer({ probe = false, fakeClient = false } = {}) {
  const script = await bundlePageScript({ probe });
  const server = createServer(async (request, response) => {
    const urlPath = decodeURIComponent(new URL(request.url, "http://localhost").pathname);
    if (urlPath === BLANK_PATH) {
      response.writeHead(200, { "Content-Type": "text/html; charset=utf-8" });
      response.end("<!DOCTYPE html><title>blank</title>");
      return;
    }
    // The stand-in client is installed before the page loads; the real library must not replace it.
    if (urlPath === "/main.js" || (fakeClient && urlPath === "/assets/supabase.js")) {
      response.writeHead(200, { "Content-Type": CONTENT_TYPES[".js"], "Cache-Control": "no-store" });
      response.end(urlPath === "/main.js" ? script : "");
      return;
    }
    let file;
    if (urlPath === "/assets/supabase.js") {
      file = clientLibrary;
    } else {
      const candidate = path.normalize(path.join(pageRoot, urlPath));
      file = candidate.startsWith(pageRoot + path.sep) ? candidate : path.join(pageRoot, "index.html");
    }
    let body;
    try {
      body = await readFile(file);
    } catch {
      file = path.join(pageRoot, "index.html");
      body = await readFile(file);
    }
    response.writeHead(200, {
      "Content-Type": CONTENT_TYPES[path.extname(file)] ?? "application/octet-stream",
      "Cache-Control": "no-store",
    });
    response.end(body);
  });
  await new Promise((resolve) => server.listen(0, "127.0.0.1", resolve));
  const { port } = server.address();
  return { origin: `http://127.0.0.1:${port}`, close: () => new Promise((resolve) => server.close(resolve)) };
}

// Installed before any page script: forwards every command to the test process and records it there.
function bridgeStubScript({ installBridge }) {
  if (!installBridge) return;
  window.__bridgeAnswered = [];
  window.__TAVRIN__ = {
    core: {
      invoke(command, args) {
        return window.__tavrinBridgeCall(command, args === undefined ? null : args).then((answer) => {
          if (!(answer && answer.pending)) window.__bridgeAnswered.push(command);
          if (answer && "error" in answer) return Promise.reject(answer.error);
          if (answer && answer.pending) return new Promise(() => {});
          return answer ? answer.result : null;
        });
      },
    },
  };
}

// Records every toast as { message, type } when it appears.
function toastRecorderScript() {
  window.__toasts = [];
  new MutationObserver((changes) => {
    for (const change of changes) {
      for (const node of change.addedNodes) {
        if (node.nodeType !== 1 || !node.classList.contains("toast")) continue;
        const type = [...node.classList].find((name) => name !== "toast") ?? "";
        window.__toasts.push({ message: node.querySelector(".toast-message")?.textContent ?? "", type });
      }
    }
  }).observe(document, { childList: true, subtree: true });
}

// One Chromium (with its own fresh profile) per test process; every portal gets a fresh context,
// so storage never leaks between portals. The browser closes shortly after the last portal does.
// A browser that cannot start fails that portal and every later one at once, with the reason.
let sharedBrowser = null;
let launchFailure = null;
let openPortals = 0;
let closeTimer = null;

const chromiumPath = () => process.env.TAVRIN_CHROMIUM ?? "/usr/bin/chromium";

// Playwright's own message, from its first line only (the rest is the whole command line).
function cannotStart(error) {
  return new Error(`Chromium (${chromiumPath()}) cannot start: ${String(error?.message ?? error).split("\n")[0]}`);
}

async function acquireBrowser() {
  clearTimeout(closeTimer);
  openPortals += 1;
  if (launchFailure) throw launchFailure;
  if (!sharedBrowser) {
    sharedBrowser = chromium.launch({ executablePath: chromiumPath(), headless: true, args: CHROMIUM_ARGS }).catch((error) => {
      launchFailure = cannotStart(error);
      throw launchFailure;
    });
  }
  return sharedBrowser;
}

function releaseBrowser() {
  openPortals -= 1;
  if (openPortals > 0 || !sharedBrowser) return;
  const closing = sharedBrowser;
  closeTimer = setTimeout(() => {
    if (sharedBrowser !== closing || openPortals > 0) return;
    sharedBrowser = null;
    closing.then((browser) => browser.close()).catch(() => {});
  }, 1000);
}

// A browser with its own user-data dir, for tests that need a persistent profile of their own.
export async function launchChromium() {
  const userDataDir = await mkdtemp(path.join(tmpdir(), "tavrin-page-"));
  let context;
  try {
    context = await chromium.launchPersistentContext(userDataDir, {
      executablePath: chromiumPath(),
      headless: true,
      args: CHROMIUM_ARGS,
      viewport: WINDOW_SIZE,
    });
  } catch (error) {
    await rm(userDataDir, { recursive: true, force: true });
    throw cannotStart(error);
  }
  return {
    context,
    close: async () => {
      await context.close().catch(() => {});
      await rm(userDataDir, { recursive: true, force: true });
    },
  };
}

export async function openPortal(options = {}) {
  const {
    bridge = {},
    installBridge = true,
    backendUrl = DEFAULT_BACKEND_URL,
    backendKey = DEFAULT_BACKEND_KEY,
    clockTime,
    localStorage: initialStorage,
    goto = true,
    probe = false,
    fakeBackend = null,
    timezoneId,
    locale,
  } = options;

  const server = await startPageServer({ probe, fakeClient: fakeBackend !== null });
  // A portal that cannot be set up (no browser, say) leaves nothing running that would keep the
  // test process alive.
  let context = null;
  try {
    const browser = await acquireBrowser();
    context = await browser.newContext({ viewport: WINDOW_SIZE, timezoneId, locale });
    await context.addInitScript(toastRecorderScript);
    if (fakeBackend) {
      await context.exposeBinding("__backendQuery", (_source, query) => fakeBackend.handle(query));
      await context.addInitScript(fakeClientScript);
    }

    const answers = { get_supabase_config: { result: { url: backendUrl, key: backendKey } }, ...bridge };
    const calls = [];
    const consoleLines = [];
    const pageErrors = [];

    await context.exposeBinding("__tavrinBridgeCall", (_source, command, args) => {
      calls.push({ command, args });
      const answer = command in answers ? answers[command] : { result: null };
      return typeof answer === "function" ? answer(args) : answer;
    });
    await context.addInitScript(bridgeStubScript, { installBridge });

    // Set on the context before the page exists: paused there from the page's first moment.
    if (clockTime !== undefined) {
      await context.clock.install({ time: clockTime });
      await context.clock.pauseAt(clockTime);
    }
    const page = await context.newPage();
    page.on("console", (message) => consoleLines.push({ type: message.type(), text: message.text() }));
    page.on("pageerror", (error) => pageErrors.push(error));
    const finishedRequests = [];
    page.on("requestfinished", (request) => finishedRequests.push(request.url()));

    if (initialStorage) {
      // Seed local storage on the page's own origin before the portal's scripts run.
      await page.goto(`${server.origin}${BLANK_PATH}`);
      await page.evaluate((entries) => {
        for (const [key, value] of Object.entries(entries)) localStorage.setItem(key, value);
      }, initialStorage);
    }

    const portal = {
      page,
      context,
      origin: server.origin,
      url: `${server.origin}/index.html`,
      bridgeCalls: () => calls.slice(),
      commands: () => calls.map((call) => call.command),
      clearBridgeCalls: () => calls.splice(0, calls.length),
      answer: (command, answer) => {
        answers[command] = answer;
      },
      consoleLines: () => consoleLines.slice(),
      consoleText: () => consoleLines.map((line) => line.text).join("\n"),
      pageErrors: () => pageErrors.slice(),
      // Addresses of the page's requests whose answers have fully arrived, in order.
      finishedRequests: () => finishedRequests.slice(),
      toasts: () => page.evaluate(() => window.__toasts.slice()),
      // Loads (or reloads) the portal and waits until its script has attached its handlers.
      load: async () => {
        await page.goto(portal.url, { waitUntil: "domcontentloaded" });
      },
      close: async () => {
        await context.close().catch(() => {});
        await server.close();
        releaseBrowser();
      },
    };
    if (goto) await portal.load();
    return portal;
  } catch (error) {
    await context?.close().catch(() => {});
    await server.close();
    releaseBrowser();
    throw error;
  }
}

// Waits until the page has had the agent's answer to `command` and run what it does with it.
export async function waitForAnswer(portal, command) {
  await portal.page.waitForFunction((name) => window.__bridgeAnswered.includes(name), command);
}

// Waits until the page's start-up (client, then restore of a remembered session) has finished.
// Needs a portal opened with `probe: true`.
export async function waitForStart(portal) {
  await portal.page.waitForFunction(() => window.__page && window.__page.state.started !== null);
  await portal.page.evaluate(() => window.__page.state.started);
}

// Waits until the page's bridge stub has seen `command` (count times), returning its calls.
export async function waitForCommand(portal, command, { count = 1, timeout = 30000 } = {}) {
  const deadline = Date.now() + timeout;
  for (;;) {
    const matching = portal.bridgeCalls().filter((call) => call.command === command);
    if (matching.length >= count) return matching;
    if (Date.now() > deadline) {
      throw new Error(`command ${command} not called ${count}x; calls: ${portal.commands().join(", ")}`);
    }
    await new Promise((resolve) => setTimeout(resolve, 25));
  }
}
