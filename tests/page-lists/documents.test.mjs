// The Documents tab: listing by employee id, e-mail or name, and saving documents.
import { test, describe, before, after } from "node:test";
import assert from "node:assert/strict";
import { launchBrowser, openLists, eventually } from "./lists-fixture.mjs";

let browser;
before(async () => (browser = await launchBrowser()));
after(async () => browser?.close());

const employee = { currentEmployeeId: "E42", currentEmployeeName: "Asha Rao", currentEmployeeDept: "Sales" };
const PDF_BYTES = [0x25, 0x50, 0x44, 0x46, 0x2d, 0x31, 0x2e, 0x34, 0x0a, 0x00, 0xff, 0x80];
const PDF_DATA_URL = `data:application/pdf;base64,${Buffer.from(PDF_BYTES).toString("base64")}`;

function doc(id, fields = {}) {
  return {
    id,
    employee_id: "E42",
    title: `Doc ${id}`,
    file_name: `doc-${id}.txt`,
    category: null,
    content: "hello",
    created_at: `2026-12-${String(id).padStart(2, "0")}T10:00:00.000Z`,
    ...fields,
  };
}

const titles = (lists) => lists.page.locator("#docs-list .card .card-title").allTextContents();

describe("document list", () => {
  test("a file name without break opportunities stays inside its card, clear of the download button", async (t) => {
    const names = ["Quarterly_salary_statement_for_the_financial_year_2026_final_signed_copy.pdf", "वेतनपर्चीमार्चदोहज़ारछब्बीसअंतिमहस्ताक्षरितप्रतिकर्मचारीकेलिए.pdf"];
    const lists = await openLists(browser, {
      tables: { employee_documents: names.map((name, i) => doc(i + 1, { file_name: name, title: name, category: "payroll" })) },
      state: employee,
    });
    t.after(() => lists.close());
    await lists.showTab("tab-docs");
    await lists.call("fetchAndDisplayDocuments", "E42");
    const cards = await lists.page.locator("#docs-list .card").evaluateAll((nodes) =>
      nodes.map((card) => {
        const edge = (selector, side) => card.querySelector(selector).getBoundingClientRect()[side];
        const subtitle = card.querySelector(".card-subtitle");
        return {
          button: edge('button[title="Download"]', "left"),
          title: edge(".card-title", "right"),
          subtitle: edge(".card-subtitle", "right"),
          subtitleOverflows: subtitle.scrollWidth > subtitle.clientWidth,
          cardRight: card.getBoundingClientRect().right,
        };
      }),
    );
    assert.equal(cards.length, 2);
    for (const card of cards) {
      assert.ok(card.title <= card.button && card.subtitle <= card.button, JSON.stringify(card));
      assert.equal(card.subtitleOverflows, false, JSON.stringify(card));
    }
  });

  test("lists the employee's documents newest first with their category, as text", async (t) => {
    const lists = await openLists(browser, {
      tables: {
        employee_documents: [
          doc(1, { category: "onboarding", title: "Welcome <kit>" }),
          doc(3, { category: "payroll", title: "Payslip", file_name: null }),
          doc(2, { category: "Payroll", title: null, file_name: "policy.pdf" }),
          doc(4, { title: null, file_name: null }),
          doc(5, { employee_id: "E7" }),
        ],
      },
      state: employee,
    });
    t.after(() => lists.close());
    const release = lists.backend.hold(() => true);
    const listing = lists.call("fetchAndDisplayDocuments", "E42");
    await eventually(() => lists.backend.queries.length === 1);
    assert.equal(await lists.page.locator("#docs-list").textContent(), "Syncing with HR Portal...");
    release();
    await listing;

    assert.deepEqual(await titles(lists), ["📁 HR_Document.txt", "💰 Payslip", "📁 policy.pdf", "📋 Welcome <kit>"]);
    assert.deepEqual(await lists.page.locator("#docs-list .card-subtitle").allTextContents(), [
      "HR Document • File",
      "Payroll • File",
      "HR Document • policy.pdf",
      "Onboarding • doc-1.txt",
    ]);
    assert.equal(await lists.page.locator('#docs-list button[title="Download"]').count(), 4);
    assert.equal(lists.backend.queries.length, 1, "found by id: no second lookup");
  });

  test("finds documents filed under the employee's e-mail or name through the employee row", async (t) => {
    const tables = {
      employees: [
        { id: 1, email: "other@example.com", name: "Other" },
        { id: 42, email: "Asha.Rao@Example.com", name: "Asha Rao" },
      ],
      employee_documents: [
        doc(1, { employee_id: "asha.rao@example.com", title: "lower-case e-mail, not a key" }),
        doc(2, { employee_id: "Asha.Rao@Example.com", title: "By e-mail" }),
        doc(3, { employee_id: "Asha Rao", title: "By name" }),
        doc(4, { employee_id: "42", title: "By row id" }),
      ],
    };
    const cases = [
      ["42", ["By row id"]], // found at once: no second lookup
      ["asha.rao@EXAMPLE.com", ["By row id", "By name", "By e-mail"]],
      ["ASHA RAO", ["By row id", "By name", "By e-mail"]],
      [" asha rao", []],
    ];
    for (const [signedInId, expected] of cases) {
      const lists = await openLists(browser, { tables, state: { ...employee, currentEmployeeId: signedInId } });
      try {
        await lists.call("fetchAndDisplayDocuments", signedInId);
        const shown = (await titles(lists)).map((title) => title.replace(/^\S+ /, ""));
        assert.deepEqual(shown, expected, signedInId);
        if (expected.length === 0) assert.equal(await lists.text("#docs-list"), "No HR documents uploaded yet.");
      } finally {
        await lists.close();
      }
    }
  });

  test("failures: a refused first query falls back, a thrown first query shows the failure text", async (t) => {
    const lists = await openLists(browser, {
      tables: { employees: [{ id: "E42", email: null, name: null }], employee_documents: [doc(1)] },
      state: employee,
    });
    t.after(() => lists.close());
    lists.backend.fail((query) => query.table === "employee_documents" && query.filters[0].op === "eq");
    await lists.call("fetchAndDisplayDocuments", "E42");
    assert.deepEqual(await titles(lists), ["📁 Doc 1"]);

    lists.backend.faults = [];
    lists.backend.fail((query) => query.table === "employee_documents", { thrown: "network down" });
    await lists.call("fetchAndDisplayDocuments", "E42");
    assert.equal(await lists.text("#docs-list"), "Could not load HR documents.");
    assert.ok(lists.consoleLines.some((line) => line.startsWith("Failed to load documents:")));

    lists.backend.faults = [];
    lists.backend.tables.employee_documents = [];
    lists.backend.fail((query) => query.table === "employees", { thrown: "network down" });
    await lists.call("fetchAndDisplayDocuments", "E42");
    assert.equal(await lists.text("#docs-list"), "No HR documents uploaded yet.");
    assert.ok(lists.consoleLines.some((line) => line.startsWith("Secondary employee document lookup failed:")));
  });

  test("without a client or an employee id nothing is asked", async (t) => {
    const lists = await openLists(browser, { state: { currentEmployeeId: null } });
    t.after(() => lists.close());
    await lists.call("fetchAndDisplayDocuments", null);
    await lists.page.evaluate(() => (window.__page.state.client = null));
    await lists.call("fetchAndDisplayDocuments", "E42");
    assert.equal(await lists.text("#docs-list"), "No HR documents uploaded yet.");
    assert.deepEqual(lists.backend.queries, []);
  });
});

describe("saving a document", () => {
  async function download(lists, document) {
    const before = lists.agentCalls.length;
    await lists.call("downloadAgentDocument", document);
    const call = lists.agentCalls.slice(before).find((entry) => entry.command === "save_and_open_document");
    return call && call.args;
  }

  test("the bytes handed to the agent: decoded data URLs, UTF-8 text, or the raw content when base64 fails", async (t) => {
    const lists = await openLists(browser, { state: employee });
    t.after(() => lists.close());
    const utf8 = (text) => [...Buffer.from(text, "utf8")];
    const cases = [
      ["PDF data URL", { file_name: "payslip.pdf", content: PDF_DATA_URL }, PDF_BYTES],
      ["white space and missing padding", { content: "data:text/plain;base64, aGk\n" }, utf8("hi")],
      ["only the part before a second comma", { content: "data:text/plain;base64,aGk=,ignored" }, utf8("hi")],
      ["data URL without a comma", { content: "data:text/plain" }, []],
      ["invalid base64", { content: "data:text/plain;base64,@@@" }, utf8("data:text/plain;base64,@@@")],
      ["plain text", { content: "Grüße – ok" }, utf8("Grüße – ok")],
      ["upper-case DATA: is text", { content: "DATA:,aGk=" }, utf8("DATA:,aGk=")],
    ];
    for (const [name, fields, bytes] of cases) {
      const args = await download(lists, doc(1, fields));
      assert.deepEqual(args.bytes, bytes, name);
    }
    assert.ok(lists.consoleLines.some((line) => line.startsWith("Base64 decode failed, falling back to raw text:")));
    assert.deepEqual((await lists.toasts()).at(-1), { message: "Saved to Downloads & opened: doc-1.txt", type: "success" });
  });

  test("a document without content is saved as the generated HR record under a name from its title", async (t) => {
    const lists = await openLists(browser, {
      state: employee,
      clockTime: new Date("2026-12-17T10:00:05Z"),
    });
    t.after(() => lists.close());
    const args = await download(lists, doc(1, { title: "Offer  Letter\tFinal", file_name: "", category: null, content: null }));
    assert.equal(args.filename, "Offer_Letter_Final.txt");
    const lines = Buffer.from(args.bytes).toString("utf8").split("\n");
    const rule = "=".repeat(53);
    assert.deepEqual(lines, [
      rule,
      "Tavrin SECURE AGENT - OFFICIAL HR RECORD",
      rule,
      "Document Title : Offer  Letter\tFinal",
      "Category       : HR RECORD",
      "Employee ID    : E42",
      "Employee Name  : Asha Rao",
      "Department     : Sales",
      "Generated Date : 17/12/2026, 3:30:05 pm",
      rule,
      "",
      "OFFICIAL EMPLOYEE NOTIFICATION:",
      "This document has been verified and issued by HR Administration.",
      "By retrieving this record through the Tavrin Desktop Agent, you confirm receipt",
      "of your official organizational communication and payroll records.",
      "",
      "[Tavrin Secure Endpoint Verification Validated - Status: ACTIVE]",
    ]);

    await lists.set({ currentEmployeeId: null, currentEmployeeName: null, currentEmployeeDept: null });
    const untitled = await download(lists, doc(2, { title: null, file_name: null, category: "payroll", content: "" }));
    assert.equal(untitled.filename, "HR_Document.txt");
    const record = Buffer.from(untitled.bytes).toString("utf8");
    assert.match(record, /^Document Title : HR_Document\.txt$/m);
    assert.match(record, /^Category       : PAYROLL$/m);
    assert.match(record, /^Employee ID    : Authenticated User$/m);
    assert.match(record, /^Employee Name  : N\/A$/m);
    assert.match(record, /^Department     : General$/m);
    assert.ok(!record.endsWith("\n"));
  });

  test("when the agent cannot save, the page downloads the file itself with the right content type", async (t) => {
    const lists = await openLists(browser, {
      state: employee,
      agent: { save_and_open_document: { error: "Failed to create file: Permission denied" } },
    });
    t.after(() => lists.close());
    await lists.page.evaluate(() => {
      window.__blobs = [];
      const original = URL.createObjectURL;
      URL.createObjectURL = (blob) => {
        window.__blobs.push({ type: blob.type, size: blob.size });
        return original(blob);
      };
    });
    const cases = [
      [doc(1, { file_name: "payslip.pdf", content: PDF_DATA_URL }), "application/pdf", PDF_BYTES.length],
      [doc(2, { file_name: "payslip.PDF", content: PDF_DATA_URL }), "text/plain;charset=utf-8", PDF_BYTES.length],
      [doc(3, { file_name: "notes.pdf", content: "plain" }), "text/plain;charset=utf-8", 5],
    ];
    for (const [document, type, size] of cases) {
      const downloaded = lists.page.waitForEvent("download");
      await lists.call("downloadAgentDocument", document);
      assert.equal((await downloaded).suggestedFilename(), document.file_name);
      assert.deepEqual((await lists.page.evaluate(() => window.__blobs)).at(-1), { type, size });
    }
    assert.equal(lists.agentCalls.length, 3);
    // The click alone says nothing: the file may still be refused or lost on its way.
    assert.deepEqual(await lists.toasts(), []);
  });

  test("a browser download is reported as done only once the agent has put the file in place", async (t) => {
    const lists = await openLists(browser, { state: employee });
    t.after(() => lists.close());
    await lists.page.evaluate(() =>
      window.dispatchEvent(new CustomEvent("tavrin-download-finished", { detail: { fileName: "notes (1).pdf" } })),
    );
    assert.deepEqual(await lists.toasts(), [{ message: "Document downloaded: notes (1).pdf", type: "success" }]);
    await lists.page.evaluate(() => window.dispatchEvent(new Event("tavrin-download-failed")));
    assert.deepEqual((await lists.toasts()).at(-1), { message: "Failed to download document.", type: "error" });
  });

  test("a card's download button saves the row it was listed with", async (t) => {
    const lists = await openLists(browser, {
      tables: { employee_documents: [doc(1, { file_name: "contract.txt", content: "signed" })] },
      state: employee,
    });
    t.after(() => lists.close());
    await lists.call("fetchAndDisplayDocuments", "E42");
    lists.backend.rows("employee_documents")[0].content = "changed since";
    await lists.showTab("tab-docs");
    await lists.page.click('#docs-list button[title="Download"]');
    await eventually(() => lists.agentCalls.length === 1);
    assert.deepEqual(lists.agentCalls[0], {
      command: "save_and_open_document",
      args: { filename: "contract.txt", bytes: [...Buffer.from("signed")] },
    });
  });
});
