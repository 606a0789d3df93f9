// What the real-window tests share: the agent under test, where pictures go, and a desktop with
// openbox, the local backend on the port the agent is built against and the agent in a fresh home.
import assert from "node:assert/strict";
import { existsSync, rmSync } from "node:fs";
import path from "node:path";
import { fileURLToPath } from "node:url";
import { startLocalBackend } from "../support/local-backend.mjs";
import { startAgentInFreshHome } from "../support/x-desktop.mjs";

const repoRoot = path.resolve(path.dirname(fileURLToPath(import.meta.url)), "../..");
export const AGENT = process.env.TAVRIN_AGENT ?? path.join(repoRoot, "build/agent/tavrin-agent");
export const ARTIFACTS = process.env.TAVRIN_ARTIFACTS ?? path.join(repoRoot, "test-artifacts/page-window");
// The agent is built against the local backend's default address.
const BACKEND_PORT = 54321;

// Starts openbox, the backend with `seed` and the agent; answers { backend, agent, home }.
export async function startWindowDesktop(programs, seed, homePrefix) {
  assert.ok(existsSync(AGENT), `agent not built: ${AGENT}`);
  programs.start("openbox", ["--sm-disable"]);
  const backend = await startLocalBackend({ port: BACKEND_PORT, seed });
  const { agent, home } = startAgentInFreshHome(programs, AGENT, homePrefix);
  return { backend, agent, home };
}

export async function stopWindowDesktop(programs, { backend, home }) {
  programs.stopAll();
  await backend?.stop();
  if (home) rmSync(home, { recursive: true, force: true });
}
