// The window lookups of x-desktop.mjs on a display of their own (run inside xvfb-run).
import assert from "node:assert/strict";
import { after, test } from "node:test";
import { Programs, until, windowNamed, windowOf } from "./x-desktop.mjs";

const programs = new Programs();
after(() => programs.stopAll());

test("a process's window is found by its process and its title together, never by one alone", async () => {
  const first = programs.start("xterm", ["-title", "lookup-first"]);
  const second = programs.start("xterm", ["-title", "lookup-second"]);
  const firstWindow = await until("the first window", () => windowOf(first.pid, "^lookup-first$"), 20000);
  const secondWindow = await until("the second window", () => windowOf(second.pid, "^lookup-second$"), 20000);
  assert.notEqual(firstWindow, secondWindow);

  // The right process with another's title, the right title of another process.
  assert.equal(windowOf(first.pid, "^lookup-second$"), null);
  assert.equal(windowOf(second.pid, "^lookup-first$"), null);
  // The title alone finds it whoever shows it.
  assert.equal(windowNamed("^lookup-second$"), secondWindow);
});
