// Runs one node test file as `node --test <file>` does (in a process of its own, node's readable
// per-case report on standard output) and answers its verdict in the exit code: 1 when a case
// failed. Where every case must run (TAVRIN_REQUIRE_ALL_TESTS=1, as under ./scripts/test), a case
// that passed without running fails the file too: a skipped case, a todo case that failed, and a
// file that ran no case at all (all skipped, or none written: node counts such a file as one
// passing test).
//
//   node tests/support/node-test-run.mjs <file>
import { run } from "node:test";
import { spec as caseByCaseReporter } from "node:test/reporters";
import path from "node:path";
import { finished } from "node:stream/promises";

const [file, ...extra] = process.argv.slice(2);
if (!file || extra.length > 0) {
  console.error("usage: node-test-run.mjs <test file>");
  process.exit(2);
}
const everyCaseRequired = process.env.TAVRIN_REQUIRE_ALL_TESTS === "1";
const target = path.resolve(file);
const fileName = path.basename(target);

const count = { ran: 0, failed: 0, skipped: [], failedTodo: [] };
// A file that registers no case is reported as a test named after the file (by the path it was
// given, or in some versions of node by its relative path or name); that test is no case.
const namesOfTheFile = [target, path.relative(process.cwd(), target), fileName];
const isTheFileItself = (data) => data.nesting === 0 && namesOfTheFile.includes(data.name);
const isSuite = (data) => data.details?.type === "suite";

// Run from inside a test file, node would take the file for a nested run and run nothing.
delete process.env.NODE_TEST_CONTEXT;
const events = run({ files: [target] });
events.on("test:pass", (data) => {
  if (isSuite(data) || isTheFileItself(data)) return;
  if (data.skip !== undefined) count.skipped.push(data.name);
  else count.ran += 1;
});
events.on("test:fail", (data) => {
  if (data.todo !== undefined) count.failedTodo.push(data.name);
  else count.failed += 1;
  if (!isSuite(data) && !isTheFileItself(data)) count.ran += 1;
});

const report = events.compose(new caseByCaseReporter());
report.pipe(process.stdout);
await finished(report);

const unrun = [
  ...count.skipped.map((name) => `skipped: ${name}`),
  ...count.failedTodo.map((name) => `todo case failed: ${name}`),
  ...(count.ran === 0 ? ["no case ran"] : []),
];
if (unrun.length > 0) {
  const verdict = everyCaseRequired ? "fails where every case must run (TAVRIN_REQUIRE_ALL_TESTS=1)" : "passes only because TAVRIN_REQUIRE_ALL_TESTS is not 1";
  console.error(`${fileName} ${verdict}:\n${unrun.map((line) => `  ${line}`).join("\n")}`);
}
process.exitCode = count.failed > 0 || (everyCaseRequired && unrun.length > 0) ? 1 : 0;
