// The page script's modules import each other without a cycle: a module in a cycle may run before
// the one it imports has defined what it exports.
import { test } from "node:test";
import assert from "node:assert/strict";
import path from "node:path";
import { fileURLToPath } from "node:url";
import { build } from "esbuild";

const repoRoot = path.resolve(path.dirname(fileURLToPath(import.meta.url)), "../..");

// Every cycle as the list of modules along it, each cycle once (found from its first module in walk order).
function importCycles(graph) {
  const cycles = [];
  const done = new Set();
  const onPath = [];
  const visit = (module) => {
    const index = onPath.indexOf(module);
    if (index !== -1) {
      cycles.push([...onPath.slice(index), module]);
      return;
    }
    if (done.has(module)) return;
    onPath.push(module);
    for (const next of graph.get(module) ?? []) visit(next);
    onPath.pop();
    done.add(module);
  };
  for (const module of graph.keys()) visit(module);
  return cycles;
}

async function pageModuleGraph() {
  const { metafile } = await build({
    entryPoints: [path.join(repoRoot, "src/script/main.js")],
    bundle: true,
    format: "esm",
    write: false,
    metafile: true,
    logLevel: "silent",
    absWorkingDir: repoRoot,
  });
  return new Map(Object.entries(metafile.inputs).map(([file, input]) => [file, input.imports.map((entry) => entry.path)]));
}

test("the cycle finder reports a cycle and passes a diamond", () => {
  const graph = new Map([
    ["main", ["a", "b"]],
    ["a", ["c"]],
    ["b", ["c"]],
    ["c", []],
  ]);
  assert.deepEqual(importCycles(graph), []);
  graph.set("c", ["a"]);
  assert.deepEqual(importCycles(graph), [["a", "c", "a"]]);
});

test("the page script's modules import each other without a cycle", async () => {
  const graph = await pageModuleGraph();
  assert.ok(graph.size > 10, `the whole page script is read: ${[...graph.keys()].join(", ")}`);
  assert.deepEqual(importCycles(graph), []);
});
