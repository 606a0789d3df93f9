// Text rules of the page: stored lists, name initials, list filters, document files.

// An array stored as JSON in local storage; anything else (missing, not JSON, not an array) is empty.
export function parseStoredArray(stored) {
  if (stored === null || stored === undefined) return [];
  try {
    const value = JSON.parse(stored);
    return Array.isArray(value) ? value : [];
  } catch {
    return [];
  }
}

// The avatar's letter: the label's first character (a whole code point), upper-cased.
export function avatarInitial(label) {
  const [first = ""] = String(label ?? "");
  return first.toUpperCase();
}

// The value list of an "in" filter, every value quoted and escaped: "(\"a\",\"b \\\"c\\\"\")".
export function inFilterList(values) {
  const quoted = values.map((value) => `"${String(value).replace(/\\/g, "\\\\").replace(/"/g, '\\"')}"`);
  return `(${quoted.join(",")})`;
}

// The file name a document is saved under.
export function documentFileName(doc) {
  if (doc.file_name) return doc.file_name;
  return `${(doc.title || "HR_Document").replace(/\s+/g, "_")}.txt`;
}

// Forgiving base64 (white space skipped, padding optional); throws on any other stray character.
export function decodeBase64Bytes(text) {
  const binary = atob(text);
  const bytes = new Uint8Array(binary.length);
  for (let i = 0; i < binary.length; i++) bytes[i] = binary.charCodeAt(i);
  return bytes;
}

// { bytes, fromDataUrl } of a document's content: a base64 "data:" URL decoded, other content as
// UTF-8, no content as `fallbackText` (the generated HR record).
export function documentBytes(content, fallbackText) {
  const text = content === null || content === undefined ? "" : String(content);
  const encoder = new TextEncoder();
  if (text.startsWith("data:")) {
    const firstComma = text.indexOf(",");
    let payload = "";
    if (firstComma !== -1) {
      const nextComma = text.indexOf(",", firstComma + 1);
      payload = text.slice(firstComma + 1, nextComma === -1 ? undefined : nextComma);
    }
    try {
      return { bytes: decodeBase64Bytes(payload), fromDataUrl: true };
    } catch (err) {
      console.warn("Base64 decode failed, falling back to raw text:", err);
      return { bytes: encoder.encode(text), fromDataUrl: false };
    }
  }
  if (text !== "") return { bytes: encoder.encode(text), fromDataUrl: false };
  return { bytes: encoder.encode(fallbackText), fromDataUrl: false };
}

// The employee row that a signed-in id names by id, e-mail or name (letter case aside).
export function findEmployeeForDocuments(employees, signedInId) {
  const wanted = signedInId.toLowerCase();
  return (
    employees.find(
      (row) =>
        String(row.id) === signedInId ||
        String(row.email ?? "").toLowerCase() === wanted ||
        String(row.name ?? "").toLowerCase() === wanted,
    ) || null
  );
}
