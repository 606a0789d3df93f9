// The node test files' runner: a case that passes without running fails its file where every case
// must run, and only there; a failing case fails it everywhere.
import { test, before, after } from "node:test";
import assert from "node:assert/strict";
import { spawnSync } from "node:child_process";
import { mkdtempSync, rmSync, writeFileSync } from "node:fs";
import { tmpdir } from "node:os";
import path from "node:path";
import { fileURLToPath } from "node:url";

const runner = path.join(path.dirname(fileURLToPath(import.meta.url)), "node-test-run.mjs");
const header = 'import { test, describe } from "node:test";\n';

// Each file, and the exit codes of its run without and with TAVRIN_REQUIRE_ALL_TESTS=1.
const FILES = [
  { name: "passing", body: 'test("a", () => {});\ndescribe("s", () => { test("b", () => {}); });', free: 0, required: 0, says: null },
  { name: "todo-passing", body: 'test("a", () => {});\ntest("b", { todo: true }, () => {});', free: 0, required: 0, says: null },
  { name: "failing", body: 'test("a", () => { throw new Error("x"); });', free: 1, required: 1, says: null },
  { name: "failing-file", body: 'throw new Error("x");', free: 1, required: 1, says: "no case ran" },
  { name: "skip-marked", body: 'test("a", () => {});\ntest("b", { skip: true }, () => {});', free: 0, required: 1, says: "skipped: b" },
  { name: "skipped-inside", body: 'test("a", () => {});\ntest("b", (t) => t.skip("not here"));', free: 0, required: 1, says: "skipped: b" },
  { name: "todo-failing", body: 'test("a", () => {});\ntest("b", { todo: true }, () => { throw new Error("x"); });', free: 0, required: 1, says: "todo case failed: b" },
  { name: "all-skipped", body: 'describe.skip("s", () => { test("a", () => {}); });\ntest.skip("b", () => {});', free: 0, required: 1, says: "no case ran" },
  { name: "no-case", body: "const nothing = 0;", free: 0, required: 1, says: "no case ran" },
];

let folder;
before(() => {
  folder = mkdtempSync(path.join(tmpdir(), "tavrin-node-test-run-"));
  for (const file of FILES) writeFileSync(path.join(folder, `${file.name}.test.mjs`), header + file.body);
});
after(() => rmSync(folder, { recursive: true, force: true }));

function runFile(name, required) {
  const env = { ...process.env };
  if (required) env.TAVRIN_REQUIRE_ALL_TESTS = "1";
  else delete env.TAVRIN_REQUIRE_ALL_TESTS;
  return spawnSync(process.execPath, [runner, path.join(folder, `${name}.test.mjs`)], { encoding: "utf8", env, timeout: 60000 });
}

test("each file's verdict without and with every case required, and what the runner names", () => {
  for (const file of FILES) {
    const free = runFile(file.name, false);
    const required = runFile(file.name, true);
    assert.deepEqual([free.status, required.status], [file.free, file.required], `${file.name}:\n${required.stdout}${required.stderr}`);
    if (file.says) assert.ok(required.stderr.includes(file.says), `${file.name} names "${file.says}":\n${required.stderr}`);
    else assert.equal(required.stderr, "", file.name);
  }
});

test("the cases' report reaches standard output", () => {
  const { stdout } = runFile("skip-marked", true);
  assert.match(stdout, /✔ a/);
  assert.match(stdout, /skipped 1/);
});
