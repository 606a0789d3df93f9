// Audience, rows, stored lists, names, filters and guards of the page, as tables.
import { test } from "node:test";
import assert from "node:assert/strict";
import { addressedBroadcast, broadcastReachesEmployee, parseBroadcastTitle } from "../../src/script/rules/broadcasts.js";
import {
  keptClearedIds,
  mergeRowsById,
  sortNewestFirst,
  takeNewTaskNotice,
  withTeamFields,
} from "../../src/script/rules/rows.js";
import {
  avatarInitial,
  documentBytes,
  documentFileName,
  findEmployeeForDocuments,
  inFilterList,
  parseStoredArray,
} from "../../src/script/rules/text.js";
import { claimSlot, holdsSlot, releaseSlot } from "../../src/script/rules/in-flight.js";

test("broadcast titles and their audience", () => {
  assert.deepEqual(parseBroadcastTitle("[broadcast:all] Hello"), { tag: "broadcast:all", displayTitle: "Hello" });
  assert.deepEqual(parseBroadcastTitle("[broadcast:dept:QA]Hi"), { tag: "broadcast:dept:QA", displayTitle: "Hi" });
  for (const title of ["Issue Reported: x", "[broadcast]x", " [broadcast:all]x", null, 7]) {
    assert.equal(parseBroadcastTitle(title), null, String(title));
  }
  const me = { id: "E42", name: "Ops Lead", dept: "Sales" };
  const cases = [
    ["broadcast:all", true],
    ["broadcast:dept:Sales", true],
    ["broadcast:dept:sales", false], // departments match exactly
    ["broadcast:dept:Ops", false],
    ["broadcast:emp:e42", true], // ids and names ignore case and spaces
    ["broadcast:emp:X1, ops lead ", true],
    ["broadcast:emp:X1,X2", false],
    ["broadcast:emp:", false],
    ["broadcast:other", false],
  ];
  for (const [tag, expected] of cases) assert.equal(broadcastReachesEmployee(tag, me), expected, tag);
  assert.equal(broadcastReachesEmployee("broadcast:dept:Sales", { ...me, dept: null }), false);
  assert.equal(addressedBroadcast({ title: "[broadcast:emp:nobody]x" }, me), null);
});

test("rows merge by id and order newest first, stably", () => {
  const a = { id: 1, created_at: "2026-03-01T00:00:00Z", v: "a" };
  const b = { id: 2, created_at: "2026-03-02T00:00:00Z" };
  const a2 = { id: 1, created_at: "2026-03-01T00:00:00Z", v: "a2" };
  const c = { id: 3 };
  assert.deepEqual(mergeRowsById([a, b], [a2, c]), [a, b, c]);
  assert.deepEqual(mergeRowsById([a, b], [a2, c], true), [a2, b, c]);
  assert.deepEqual(sortNewestFirst([a, c, b], -Infinity), [b, a, c]);
  assert.deepEqual(sortNewestFirst([a, c, b], 0), [b, a, c]);
  assert.deepEqual(sortNewestFirst([c, { id: 4 }], 0), [c, { id: 4 }]);
});

test("team fields name the members of tasks sharing a name", () => {
  const tasks = [{ id: 1, name: "Audit" }, { id: 2, name: "Solo" }];
  const rows = [
    { name: "Audit", employee_name: "A" },
    { name: "Audit", employee_name: null },
    { name: "Audit", employee_name: "B" },
    { name: "Solo", employee_name: "A" },
  ];
  assert.deepEqual(withTeamFields(tasks, rows), [
    { id: 1, name: "Audit", isTeam: true, teamNamesStr: "A, B" },
    { id: 2, name: "Solo", isTeam: false, teamNamesStr: "" },
  ]);
});

test("a new task is announced once, never on the first fetch", () => {
  const known = new Set();
  assert.equal(takeNewTaskNotice(known, [{ id: 1 }, { id: 2 }]), null);
  assert.equal(takeNewTaskNotice(known, [{ id: 1 }, { id: 2 }]), null);
  assert.deepEqual(takeNewTaskNotice(known, [{ id: 4 }, { id: 3 }, { id: 1 }]), { id: 3 });
  assert.deepEqual([...known], [4, 3, 1]);
  assert.deepEqual(keptClearedIds(["1", "2", "3"], [{ id: 2, status: "active" }, { id: 3, status: "done" }]), ["1", "3"]);
});

test("stored id lists: anything but a JSON array reads as empty", () => {
  const cases = [
    [null, []],
    ['["1",2]', ["1", 2]],
    ["[]", []],
    ["{not json", []],
    ["", []],
    ['{"a":1}', []],
    ["null", []],
    ['"text"', []],
  ];
  for (const [stored, expected] of cases) assert.deepEqual(parseStoredArray(stored), expected, String(stored));
});

test("the avatar letter is the label's first code point, upper-cased", () => {
  const cases = [
    ["asha", "A"],
    ["😀 Smile", "😀"],
    ["𝒜lice", "𝒜"],
    ["ßeta", "SS"],
    ["", ""],
  ];
  for (const [label, expected] of cases) assert.equal(avatarInitial(label), expected, label);
});

test("in-filter values are all quoted, quotes and backslashes escaped", () => {
  const cases = [
    [["a", "b"], '("a","b")'],
    [['Say "hi"'], '("Say \\"hi\\"")'],
    [["a,b", "(c)"], '("a,b","(c)")'],
    [["back\\slash"], '("back\\\\slash")'],
    [[42], '("42")'],
  ];
  for (const [values, expected] of cases) assert.equal(inFilterList(values), expected);
});

test("document files: names and bytes", () => {
  assert.equal(documentFileName({ file_name: "a.pdf", title: "T" }), "a.pdf");
  assert.equal(documentFileName({ title: "Offer  letter 2026" }), "Offer_letter_2026.txt");
  assert.equal(documentFileName({}), "HR_Document.txt");
  const decoded = (content) => Buffer.from(documentBytes(content, "record").bytes).toString();
  assert.equal(decoded("data:text/plain;base64,aGk="), "hi");
  assert.equal(decoded("data:;base64,aG k"), "hi"); // white space and missing padding
  assert.equal(decoded("data:x,aGk=,more"), "hi"); // only the part up to the next comma
  assert.equal(decoded("data:x,#!"), "data:x,#!"); // not base64: the text itself
  assert.equal(decoded("plain é"), "plain é");
  assert.equal(decoded(null), "record");
  assert.equal(documentBytes("data:,aGk=", "").fromDataUrl, true);
  const rows = [{ id: 7, email: "A@X.com", name: "Asha" }];
  assert.equal(findEmployeeForDocuments(rows, "a@x.COM"), rows[0]);
  assert.equal(findEmployeeForDocuments(rows, "asha"), rows[0]);
  assert.equal(findEmployeeForDocuments(rows, "7"), rows[0]);
  assert.equal(findEmployeeForDocuments(rows, "8"), null);
});

test("a poll check runs once at a time, and a lost one frees its slot after the limit", () => {
  const slots = { check: null };
  const first = claimSlot(slots, "check", 1000, 60000);
  assert.ok(first);
  assert.equal(claimSlot(slots, "check", 30000, 60000), null); // still in flight
  const second = claimSlot(slots, "check", 61000, 60000); // the first one never settled
  assert.ok(second);
  assert.equal(holdsSlot(slots, "check", first), false);
  releaseSlot(slots, "check", first); // the lost one settles late: the new claim stays
  assert.equal(holdsSlot(slots, "check", second), true);
  releaseSlot(slots, "check", second);
  assert.equal(slots.check, null);
  assert.ok(claimSlot(slots, "check", 61001, 60000));
});

test("a claim made at the same clock time as a cleared one is a claim of its own", () => {
  const slots = { check: null };
  const earlier = claimSlot(slots, "check", 1000, 60000);
  slots.check = null; // a new session clears the slots
  const later = claimSlot(slots, "check", 1000, 60000);
  assert.equal(holdsSlot(slots, "check", earlier), false);
  assert.equal(holdsSlot(slots, "check", later), true);
  releaseSlot(slots, "check", earlier);
  assert.equal(holdsSlot(slots, "check", later), true);
});
