// The Documents tab: the employee's HR documents, saved and opened through the agent.
import { page } from "./state.js";
import { buildElement, buildIcon, buildListFailure, buildListMessage, byId } from "./dom.js";
import { invokeAgent } from "./agent.js";
import { showToast } from "./toast.js";
import { sessionTicket } from "./session-guard.js";
import { documentBytes, documentFileName, findEmployeeForDocuments, inFilterList } from "./rules/text.js";

const DOCUMENT_CATEGORIES = {
  onboarding: { icon: "📋", label: "Onboarding" },
  payroll: { icon: "💰", label: "Payroll" },
};
const OTHER_DOCUMENT_CATEGORY = { icon: "📁", label: "HR Document" };

// The Documents list as the page loads it, for a newly signed-in employee.
export function resetDocumentsList() {
  byId("docs-list")?.replaceChildren(buildListMessage("Loading documents..."));
}

function getDocumentTextContent(doc) {
  const rule = "=".repeat(53);
  const field = (label, value) => `${label.padEnd(15)}: ${value}`;
  return [
    rule,
    "Tavrin SECURE AGENT - OFFICIAL HR RECORD",
    rule,
    field("Document Title", doc.title || documentFileName(doc)),
    field("Category", (doc.category || "HR Record").toUpperCase()),
    field("Employee ID", page.employeeId || "Authenticated User"),
    field("Employee Name", page.employeeName || "N/A"),
    field("Department", page.employeeDept || "General"),
    field("Generated Date", new Date().toLocaleString("en-IN", { timeZone: "Asia/Kolkata" })),
    rule,
    "",
    "OFFICIAL EMPLOYEE NOTIFICATION:",
    "This document has been verified and issued by HR Administration.",
    "By retrieving this record through the Tavrin Desktop Agent, you confirm receipt",
    "of your official organizational communication and payroll records.",
    "",
    "[Tavrin Secure Endpoint Verification Validated - Status: ACTIVE]",
  ].join("\n");
}

function downloadInBrowser(fileName, bytes, fromDataUrl) {
  const type = fromDataUrl && fileName.endsWith(".pdf") ? "application/pdf" : "text/plain;charset=utf-8";
  const url = URL.createObjectURL(new Blob([bytes], { type }));
  const link = document.createElement("a");
  link.href = url;
  link.download = fileName;
  document.body.appendChild(link);
  link.click();
  link.remove();
  setTimeout(() => URL.revokeObjectURL(url), 2000);
}

// The click itself cannot fail: the agent says how each browser download ended. It sends the
// first event once the file is in place (its detail's fileName is the name the file got) and the
// second for one it refused or could not place (a name it refuses, a folder that cannot take it).
export const DOWNLOAD_FINISHED_EVENT = "tavrin-download-finished";
export const DOWNLOAD_FAILED_EVENT = "tavrin-download-failed";

export function reportBrowserDownloads() {
  window.addEventListener(DOWNLOAD_FINISHED_EVENT, (event) => {
    showToast(`Document downloaded: ${event.detail.fileName}`, "success");
  });
  window.addEventListener(DOWNLOAD_FAILED_EVENT, () => {
    console.error("Browser download fallback failed:", "the agent did not save the download");
    showToast("Failed to download document.", "error");
  });
}

export async function downloadAgentDocument(doc) {
  const fileName = documentFileName(doc);
  const { bytes, fromDataUrl } = documentBytes(doc.content, getDocumentTextContent(doc));
  try {
    await invokeAgent("save_and_open_document", { filename: fileName, bytes: Array.from(bytes) });
    showToast(`Saved to Downloads & opened: ${fileName}`, "success");
    return;
  } catch (err) {
    console.warn("save_and_open_document failed, using the browser download:", err);
  }
  try {
    downloadInBrowser(fileName, bytes, fromDataUrl);
  } catch (err) {
    console.error("Browser download fallback failed:", err);
    showToast("Failed to download document.", "error");
  }
}

// Documents may be filed under the employee's row id, e-mail or name.
async function fetchDocumentsByEmployeeKeys(signedInId) {
  try {
    const employees = await page.client.from("employees").select("id, email, name");
    const employee = findEmployeeForDocuments(employees.error ? [] : employees.data || [], signedInId);
    if (!employee) return [];
    const keys = [String(employee.id)];
    if (employee.email) keys.push(employee.email);
    if (employee.name) keys.push(employee.name);
    const { data, error } = await page.client
      .from("employee_documents")
      .select("*")
      .filter("employee_id", "in", inFilterList(keys))
      .order("created_at", { ascending: false });
    return !error && data ? data : [];
  } catch (err) {
    console.error("Secondary employee document lookup failed:", err);
    return [];
  }
}

async function fetchEmployeeDocuments(employeeId) {
  if (!page.client || !employeeId) return [];
  const signedInId = String(employeeId);
  const { data, error } = await page.client
    .from("employee_documents")
    .select("*")
    .eq("employee_id", signedInId)
    .order("created_at", { ascending: false });
  if (!error && data && data.length > 0) return data;
  return fetchDocumentsByEmployeeKeys(signedInId);
}

function buildDocumentCard(doc) {
  const category = DOCUMENT_CATEGORIES[doc.category] || OTHER_DOCUMENT_CATEGORY;
  const download = buildElement(
    "button",
    {
      attrs: { title: "Download", type: "button" },
      style:
        "width: 32px; height: 32px; border-radius: 6px; border: 1px solid rgba(59,130,246,0.3); " +
        "background: rgba(59,130,246,0.15); display: flex; align-items: center; justify-content: center; " +
        "cursor: pointer; padding: 0; flex-shrink: 0;",
    },
    [buildIcon("download", 16, "#60a5fa")],
  );
  download.addEventListener("click", () => downloadAgentDocument(doc));
  const text = buildElement("div", { style: "min-width: 0; flex: 1;" }, [
    buildElement("div", {
      className: "card-title",
      text: `${category.icon} ${doc.title || doc.file_name || documentFileName(doc)}`,
      style: "white-space: nowrap; overflow: hidden; text-overflow: ellipsis;",
    }),
    buildElement("div", { className: "card-subtitle", text: `${category.label} • ${doc.file_name || "File"}` }),
  ]);
  return buildElement("div", { className: "card" }, [
    buildElement("div", { className: "card-header", style: "align-items: center; gap: 8px; margin-bottom: 0;" }, [
      text,
      download,
    ]),
  ]);
}

export async function fetchAndDisplayDocuments(employeeId) {
  const list = byId("docs-list");
  if (!list) return;
  list.replaceChildren(buildElement("p", { className: "loading-docs", text: "Syncing with HR Portal..." }));
  const current = sessionTicket();
  try {
    const documents = await fetchEmployeeDocuments(employeeId);
    if (!current()) return;
    if (documents.length === 0) {
      list.replaceChildren(buildListMessage("No HR documents uploaded yet."));
      return;
    }
    list.replaceChildren(...documents.map(buildDocumentCard));
  } catch (err) {
    if (!current()) return;
    console.error("Failed to load documents:", err);
    list.replaceChildren(buildListFailure("Could not load HR documents."));
  }
}
