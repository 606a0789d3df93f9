// The page script is one module shared by the session code and the lists: it must parse as a module,
// so neither half may declare a name the other already declares.
import { test } from "node:test";
import assert from "node:assert/strict";
import { execFileSync } from "node:child_process";
import { mkdtempSync, readFileSync, rmSync, writeFileSync } from "node:fs";
import { tmpdir } from "node:os";
import path from "node:path";
import { fileURLToPath } from "node:url";

const repoRoot = path.resolve(path.dirname(fileURLToPath(import.meta.url)), "../..");

test("main.js parses as a module script", () => {
  const dir = mkdtempSync(path.join(tmpdir(), "tavrin-lists-"));
  try {
    const copy = path.join(dir, "main.mjs");
    writeFileSync(copy, readFileSync(path.join(repoRoot, "src/main.js")));
    execFileSync(process.execPath, ["--check", copy], { stdio: "pipe" });
  } catch (error) {
    assert.fail(String(error.stderr ?? error));
  } finally {
    rmSync(dir, { recursive: true, force: true });
  }
});
