// Measures one program's footprint under the X display it is given (see README.md): the PSS and
// the CPU share of each process of its tree (the program, its web process, its network
// process) while its window is visible and focused, visible with another window focused, and
// hidden. Usage, inside xvfb-run and dbus-run-session:
//   node footprint.mjs agent|bare [seconds per phase]
import { execFileSync } from "node:child_process";
import { existsSync, readFileSync, readdirSync, rmSync } from "node:fs";
import path from "node:path";
import { fileURLToPath } from "node:url";
import { startLocalBackend } from "../../../tests/support/local-backend.mjs";
import { Programs, startAgentInFreshHome, activate, pause as sleep, run, typeSignIn, until, windowOf } from "../../../tests/support/x-desktop.mjs";

const repoRoot = path.resolve(path.dirname(fileURLToPath(import.meta.url)), "../../..");
const buildDir = process.env.TAVRIN_BUILD_DIR ?? path.join(repoRoot, "build");
const subject = process.argv[2];
const seconds = Number(process.argv[3] ?? 60);
const CLOCK_TICKS = Number(execFileSync("getconf", ["CLK_TCK"], { encoding: "utf8" }));

const EMAIL = "footprint@tavrin.example";
const PASSWORD = "footprint-password";
const SEED = {
  users: [{ email: EMAIL, password: PASSWORD }],
  tables: {
    employees: [{ id: "EMP700", name: "Footprint Reader", department: "QA", email: EMAIL }],
    department_settings: [{ department_name: "QA", is_tracking_enabled: true }],
  },
};
const EMAIL_FIELD = [330, 268];

const programs = new Programs();

// The process tree below `root`, each with its role.
function processTree(root) {
  const parents = new Map();
  for (const entry of readdirSync("/proc")) {
    if (!/^\d+$/.test(entry)) continue;
    try {
      const stat = readFileSync(`/proc/${entry}/stat`, "utf8");
      parents.set(Number(entry), Number(stat.slice(stat.lastIndexOf(")") + 2).split(" ")[1]));
    } catch {
      // ended meanwhile
    }
  }
  const tree = [root];
  for (let i = 0; i < tree.length; ++i) {
    for (const [pid, parent] of parents) if (parent === tree[i]) tree.push(pid);
  }
  return tree.map((pid) => ({ pid, role: roleOf(pid, root) }));
}

function roleOf(pid, root) {
  if (pid === root) return "program";
  const name = readFileSync(`/proc/${pid}/comm`, "utf8").trim();
  if (name.startsWith("WebKitWebProces")) return "web process";
  if (name.startsWith("WebKitNetworkPr")) return "network process";
  return `other (${name})`;
}

function cpuTicks(pid) {
  const stat = readFileSync(`/proc/${pid}/stat`, "utf8");
  const fields = stat.slice(stat.lastIndexOf(")") + 2).split(" ");
  return Number(fields[11]) + Number(fields[12]); // utime + stime
}

// Memory of one process in KiB: PSS, and its private part (USS), which other processes
// mapping the same libraries do not change.
function memoryKiB(pid) {
  const rollup = readFileSync(`/proc/${pid}/smaps_rollup`, "utf8");
  const field = (name) => Number(new RegExp(`^${name}:\\s+(\\d+)`, "m").exec(rollup)[1]);
  return { pss: field("Pss"), uss: field("Private_Clean") + field("Private_Dirty") };
}

// CPU share of each role over `seconds`, and its PSS at the end.
async function measure(root) {
  const before = new Map(processTree(root).map(({ pid }) => [pid, cpuTicks(pid)]));
  const started = Date.now();
  await sleep(seconds * 1000);
  const elapsed = (Date.now() - started) / 1000;
  const roles = new Map();
  for (const { pid, role } of processTree(root)) {
    const sum = roles.get(role) ?? { cpu: 0, pss: 0, uss: 0 };
    sum.cpu += ((cpuTicks(pid) - (before.get(pid) ?? 0)) / CLOCK_TICKS / elapsed) * 100;
    const memory = memoryKiB(pid);
    sum.pss += memory.pss / 1024;
    sum.uss += memory.uss / 1024;
    roles.set(role, sum);
  }
  return roles;
}

function report(phase, roles) {
  const total = { cpu: 0, pss: 0, uss: 0 };
  const line = (role, sum) =>
    console.log(
      `${subject}\t${phase}\t${role}\tPSS ${sum.pss.toFixed(1)} MB\tUSS ${sum.uss.toFixed(1)} MB\tCPU ${sum.cpu.toFixed(1)} %`,
    );
  for (const [role, sum] of roles) {
    line(role, sum);
    for (const key of Object.keys(total)) total[key] += sum[key];
  }
  line("total", total);
}

async function startAgent() {
  const agent = process.env.TAVRIN_AGENT ?? path.join(buildDir, "agent/tavrin-agent");
  const backend = await startLocalBackend({ port: 54321, seed: SEED });
  const { agent: program, home } = startAgentInFreshHome(programs, agent, "tavrin-footprint-");
  const window = await until("the agent's window", () => windowOf(program.pid, "^Tavrin Agent$"), 30000);
  await sleep(5000);
  await typeSignIn(window, EMAIL_FIELD, EMAIL, PASSWORD);
  await until("the start of tracking", () => existsSync(path.join(home, "config.json")), 30000);
  return { program, window, stop: async () => { await backend.stop(); rmSync(home, { recursive: true, force: true }); } };
}

async function startBare() {
  const program = programs.start(path.join(buildDir, "agent/bench/bench_bare_window"), []);
  const window = await until("the bare window", () => windowOf(program.pid, "^Bare window$"), 30000);
  return { program, window, stop: async () => {} };
}

async function main() {
  if (subject !== "agent" && subject !== "bare") throw new Error("usage: footprint.mjs agent|bare [seconds]");
  programs.start("openbox", ["--sm-disable"]);
  await sleep(1000);
  const { program, window, stop } = subject === "agent" ? await startAgent() : await startBare();
  try {
    // Settle, then keep the pointer off the window: hover effects are not idle.
    activate(window);
    run("xdotool", "mousemove", "1270", "1010");
    await sleep(5000);
    report("visible, focused", await measure(program.pid));

    const other = programs.start("xterm", ["-geometry", "80x24+700+600", "-title", "footprint-other"]);
    const otherWindow = await until("the other window", () => windowOf(other.pid, "footprint-other"), 20000);
    activate(otherWindow);
    await sleep(2000);
    report("visible, other window focused", await measure(program.pid));

    run("wmctrl", "-i", "-c", window); // the close button: the window hides
    await sleep(2000);
    report("hidden", await measure(program.pid));
  } finally {
    programs.stopAll();
    await stop();
  }
}

main().then(
  () => process.exit(0),
  (error) => {
    console.error(error);
    process.exit(1);
  },
);
