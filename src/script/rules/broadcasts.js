// Which broadcasts reach which employee.

const BROADCAST_TITLE_PATTERN = /^\[(broadcast:[^\]]+)\]\s*(.*)$/;

// { tag, displayTitle } of a broadcast title, or null for any other title.
export function parseBroadcastTitle(title) {
  const match = BROADCAST_TITLE_PATTERN.exec(typeof title === "string" ? title : "");
  return match ? { tag: match[1], displayTitle: match[2] } : null;
}

function comparableIdentity(value) {
  return value === null || value === undefined ? "" : String(value).trim().toLowerCase();
}

// Whether a broadcast tag addresses the employee { id, name, dept }.
export function broadcastReachesEmployee(tag, employee) {
  if (tag === "broadcast:all") return true;
  if (tag.startsWith("broadcast:dept:")) {
    const department = tag.split(":")[2];
    return !!employee.dept && employee.dept === department;
  }
  if (tag.startsWith("broadcast:emp:")) {
    const entries = tag
      .split(":")[2]
      .split(",")
      .map((entry) => entry.trim().toLowerCase());
    return [employee.id, employee.name]
      .map(comparableIdentity)
      .some((identity) => identity !== "" && entries.includes(identity));
  }
  return false;
}

// A broadcast row as { row, displayTitle } when it is addressed to `employee`, else null.
export function addressedBroadcast(row, employee) {
  const parsed = parseBroadcastTitle(row && row.title);
  if (!parsed || !broadcastReachesEmployee(parsed.tag, employee)) return null;
  return { row, displayTitle: parsed.displayTitle };
}
