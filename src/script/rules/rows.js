// Merging and ordering of backend rows, and the memory of which tasks were already seen.

function createdAtMillis(row, missing) {
  const millis = row && row.created_at ? Date.parse(row.created_at) : NaN;
  return Number.isNaN(millis) ? missing : millis;
}

// Newest first; the sort is stable, so equal times keep their order.
export function sortNewestFirst(rows, missingMillis) {
  return rows
    .map((row) => ({ row, millis: createdAtMillis(row, missingMillis) }))
    .sort((a, b) => (a.millis === b.millis ? 0 : a.millis > b.millis ? -1 : 1))
    .map((entry) => entry.row);
}

// Rows of the first answer in order, then the second answer's rows not yet present.
// With preferSecondCopy a row found by both keeps its place but takes the second copy.
export function mergeRowsById(firstRows, secondRows, preferSecondCopy = false) {
  const merged = [...firstRows];
  const indexById = new Map(merged.map((row, index) => [row.id, index]));
  for (const row of secondRows) {
    if (!indexById.has(row.id)) {
      indexById.set(row.id, merged.length);
      merged.push(row);
    } else if (preferSecondCopy) {
      merged[indexById.get(row.id)] = row;
    }
  }
  return merged;
}

// Gives every task isTeam and teamNamesStr from the rows { name, employee_name } sharing task names.
export function withTeamFields(tasks, teamRows) {
  return tasks.map((task) => {
    const members = teamRows.filter((row) => row.name === task.name);
    const isTeam = members.length >= 2;
    const teamNamesStr = isTeam
      ? members
          .map((row) => row.employee_name)
          .filter((name) => name)
          .join(", ")
      : "";
    return { ...task, isTeam, teamNamesStr };
  });
}

// The new task to announce (the last new one in list order), or null; `knownIds` becomes the
// fetched ids. Nothing is announced while nothing was known (the first fetch of a session).
export function takeNewTaskNotice(knownIds, tasks) {
  let newest = null;
  if (knownIds.size > 0) {
    const fresh = tasks.filter((task) => !knownIds.has(task.id));
    if (fresh.length > 0) newest = fresh[fresh.length - 1];
  }
  knownIds.clear();
  for (const task of tasks) knownIds.add(task.id);
  return newest;
}

// Cleared history ids that stay cleared: a task that is "active" again leaves the history.
export function keptClearedIds(clearedIds, tasks) {
  const activeIds = new Set(tasks.filter((task) => task.status === "active").map((task) => String(task.id)));
  return clearedIds.filter((id) => !activeIds.has(id));
}
