// The page harness: a page clock that moves only when driven, and, without a working Chromium,
// portals that fail at once, saying why, so that the test file ends instead of waiting for its
// time limit.
import { test, before, after } from "node:test";
import assert from "node:assert/strict";
import { spawnSync } from "node:child_process";
import { chmodSync, mkdtempSync, rmSync, writeFileSync } from "node:fs";
import { tmpdir } from "node:os";
import path from "node:path";
import { fileURLToPath, pathToFileURL } from "node:url";
import { openPortal } from "./page-harness.mjs";

const here = path.dirname(fileURLToPath(import.meta.url));
const runner = path.join(here, "node-test-run.mjs");
const harness = pathToFileURL(path.join(here, "page-harness.mjs")).href;

// Two cases that each open a portal, the second after the first has failed.
const browserFile = `import { test } from "node:test";
import { openPortal } from ${JSON.stringify(harness)};
test("first portal", async () => { await (await openPortal()).close(); });
test("second portal", async () => { await (await openPortal({ clockTime: new Date(0) })).close(); });
`;

let folder;
before(() => {
  folder = mkdtempSync(path.join(tmpdir(), "tavrin-page-harness-"));
  writeFileSync(path.join(folder, "portals.test.mjs"), browserFile);
  writeFileSync(path.join(folder, "not-executable"), "");
  writeFileSync(path.join(folder, "exits-at-once"), "#!/bin/sh\necho no display >&2\nexit 1\n");
  chmodSync(path.join(folder, "exits-at-once"), 0o755);
});
after(() => rmSync(folder, { recursive: true, force: true }));

test("a missing, unrunnable or failing browser fails each portal at once and ends the file", () => {
  for (const chromium of ["missing", "not-executable", "exits-at-once"]) {
    // The limit only stops a hang from holding this test up; the file should end in seconds.
    const result = spawnSync(process.execPath, [runner, path.join(folder, "portals.test.mjs")], {
      encoding: "utf8",
      env: { ...process.env, TAVRIN_CHROMIUM: path.join(folder, chromium) },
      timeout: 120000,
    });
    assert.equal(result.error, undefined, `${chromium}: the file ended: ${result.error}`);
    assert.equal(result.status, 1, chromium);
    const reasons = result.stdout.match(/Chromium \(.*\) cannot start: .*/g) ?? [];
    assert.ok(reasons.length >= 2, `${chromium}: each case says why:\n${result.stdout}`);
    assert.match(result.stdout, /ℹ fail 2/, chromium);
  }
});

test("the page clock stands still through a slow step, and moves as far as it is driven", async () => {
  const start = new Date("2026-03-02T06:00:00Z");
  const portal = await openPortal({ clockTime: start });
  try {
    const { page } = portal;
    await page.evaluate(() => {
      window.fired = [];
      for (const delay of [0, 1000, 3000]) setTimeout(() => window.fired.push(delay), delay);
    });
    // A step that takes long, as on a busy machine.
    await new Promise((resolve) => setTimeout(resolve, 1500));
    assert.deepEqual(await page.evaluate(() => [Date.now(), window.fired]), [start.getTime(), []]);
    await page.clock.runFor(1000);
    assert.deepEqual(await page.evaluate(() => [Date.now(), window.fired]), [start.getTime() + 1000, [0, 1000]]);
  } finally {
    await portal.close();
  }
});
