// Driving real programs on a private X display (window tests, end-to-end tests, the footprint
// benchmark): running tools, waiting for something to happen, finding, activating, clicking and
// typing into windows with xdotool, and pictures of them with ImageMagick.
import { execFileSync, spawn } from "node:child_process";
import { mkdirSync, mkdtempSync } from "node:fs";
import { tmpdir } from "node:os";
import path from "node:path";

// How long one step (a window to appear, a page to draw, a row to arrive) may take on a heavily
// loaded machine: waits end as soon as what they wait for is there, so only a failure waits this long.
export const STEP_DEADLINE_MS = 120000;

export const pause = (ms) => new Promise((resolve) => setTimeout(resolve, ms));

export function run(command, ...args) {
  return execFileSync(command, args, { encoding: "utf8", timeout: STEP_DEADLINE_MS }).trim();
}

// Polls `probe` until it gives a truthy value, which it returns.
export async function until(what, probe, timeoutMs = STEP_DEADLINE_MS) {
  const deadline = Date.now() + timeoutMs;
  for (;;) {
    const value = await probe();
    if (value) return value;
    if (Date.now() > deadline) throw new Error(`timed out waiting for ${what}`);
    await pause(250);
  }
}

// The programs a test starts, each with its output kept in `output`; stopAll() ends those still
// running, the last started first.
export class Programs {
  #children = [];

  start(command, args, options = {}) {
    const child = spawn(command, args, { stdio: ["ignore", "pipe", "pipe"], ...options });
    child.output = "";
    child.stdout.on("data", (chunk) => (child.output += chunk));
    child.stderr.on("data", (chunk) => (child.output += chunk));
    this.#children.push(child);
    return child;
  }

  stopAll() {
    for (const child of this.#children.reverse()) {
      if (child.exitCode === null && child.signalCode === null) child.kill("SIGTERM");
    }
    this.#children = [];
  }
}

// Starts the agent in a fresh home of its own (a new temporary folder holding its XDG folders and,
// as its working directory, its config file). Answers the process and that folder.
export function startAgentInFreshHome(programs, agentPath, folderPrefix) {
  const home = mkdtempSync(path.join(tmpdir(), folderPrefix));
  return { agent: startAgentIn(programs, agentPath, home), home };
}

// Starts the agent in the home `home` (see startAgentInFreshHome), for a start after an earlier one.
export function startAgentIn(programs, agentPath, home) {
  return programs.start(agentPath, [], {
    cwd: home,
    env: {
      ...process.env,
      HOME: home,
      XDG_DATA_HOME: path.join(home, "data"),
      XDG_CACHE_HOME: path.join(home, "cache"),
      XDG_CONFIG_HOME: path.join(home, "config"),
    },
  });
}

function visibleWindows(...searchArgs) {
  try {
    return run("xdotool", "search", "--onlyvisible", ...searchArgs).split("\n").filter(Boolean);
  } catch {
    return []; // xdotool exits 1 while nothing matches
  }
}

const firstWindow = (...searchArgs) => visibleWindows(...searchArgs)[0] ?? null;

// The visible window of process `pid` whose title matches `title`, or null. --all: xdotool takes a
// window that meets any one of the conditions otherwise.
export const windowOf = (pid, title) => firstWindow("--all", "--pid", String(pid), "--name", title);

// Every visible window of process `pid` whose title matches `title` (--all, as for windowOf).
export const windowsOf = (pid, title) => visibleWindows("--all", "--pid", String(pid), "--name", title);

// A visible window whose title matches `title`, or null.
export const windowNamed = (title) => firstWindow("--name", title);

export function activate(window) {
  run("xdotool", "windowactivate", "--sync", window);
}

export function clickAt(window, [x, y]) {
  run("xdotool", "mousemove", "--window", window, String(x), String(y), "click", "1");
}

// The pixels of `window` around `point`, for telling whether something there changed.
function pixelsAround(window, [x, y]) {
  const area = `200x40+${Math.max(0, x - 100)}+${Math.max(0, y - 20)}`;
  return execFileSync("import", ["-window", window, "-crop", area, "+repage", "rgb:-"], { timeout: STEP_DEADLINE_MS });
}

// Signs in to the agent's window as a person would: click the e-mail field, type, tab to the
// password, press Enter. A busy web view handles a click after the keys that follow it (a mouse
// event waits for the answer to the one before, a key does not), so the typing starts only once
// the field shows that it has the focus.
export async function typeSignIn(window, emailField, email, password) {
  await typeInto(window, emailField, email);
  run("xdotool", "key", "Tab");
  run("xdotool", "type", "--delay", "40", password);
  run("xdotool", "key", "Return");
}

// Types `text` into the field at `field` of `window`, once the field shows that it has the focus
// (see typeSignIn).
export async function typeInto(window, field, text) {
  activate(window);
  const unfocused = pixelsAround(window, field);
  clickAt(window, field);
  await until("the field focused", () => !pixelsAround(window, field).equals(unfocused));
  run("xdotool", "type", "--delay", "40", text);
}

// Saves a picture of `window` as `folder`/`name` and returns its path.
export function screenshot(window, folder, name) {
  mkdirSync(folder, { recursive: true });
  const file = path.join(folder, name);
  run("import", "-window", window, file);
  return file;
}

// Saves a picture of the whole screen, every window on it, as `folder`/`name` and returns its path.
export function screenPicture(folder, name) {
  mkdirSync(folder, { recursive: true });
  const file = path.join(folder, name);
  run("import", "-window", "root", file);
  return file;
}

// The box around what differs between two pictures of the same size, as [width, height]; [0, 0]
// when nothing does. Faint differences (anti-aliasing) do not count.
export function changedBox(fileA, fileB) {
  const box = run("convert", "-quiet", fileA, fileB, "-compose", "difference", "-composite", "-colorspace", "Gray", "-threshold", "10%", "-format", "%@", "info:");
  const [width, height] = box.split(/[x+]/).map(Number);
  return [width, height];
}

// The web view paints a plain background until the page is rendered; a rendered page has contrast.
export function looksRendered(file) {
  return Number(run("convert", file, "-colorspace", "Gray", "-format", "%[fx:standard_deviation]", "info:")) > 0.02;
}
