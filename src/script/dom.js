// Small DOM helpers shared by every part of the page.

export function byId(id) {
  return document.getElementById(id);
}

export function showElement(id) {
  byId(id)?.classList.remove("hidden");
}

export function hideElement(id) {
  byId(id)?.classList.add("hidden");
}

export function fieldValue(id) {
  const field = byId(id);
  return field ? field.value : "";
}

export function clearFieldValues(ids) {
  for (const id of ids) {
    const field = byId(id);
    if (field) field.value = "";
  }
}

// Builds an element; text is always set as text, never parsed as markup.
export function buildElement(tag, { className, text, style, attrs } = {}, children = []) {
  const node = document.createElement(tag);
  if (className) node.className = className;
  if (style) node.style.cssText = style;
  if (attrs) for (const [name, value] of Object.entries(attrs)) node.setAttribute(name, value);
  if (text !== undefined && text !== null) node.textContent = String(text);
  for (const child of children) if (child) node.append(child);
  return node;
}

// Line icons; the markup is constant, never built from data.
const ICON_PATHS = {
  check: '<polyline points="20 6 9 17 4 12"></polyline>',
  clock: '<circle cx="12" cy="12" r="10"></circle><polyline points="12 6 12 12 16 14"></polyline>',
  undo: '<polyline points="1 4 1 10 7 10"></polyline><path d="M3.51 15a9 9 0 1 0 2.13-9.36L1 10"></path>',
  users:
    '<path d="M17 21v-2a4 4 0 0 0-4-4H5a4 4 0 0 0-4 4v2"></path><circle cx="9" cy="7" r="4"></circle>' +
    '<path d="M23 21v-2a4 4 0 0 0-3-3.87"></path><path d="M16 3.13a4 4 0 0 1 0 7.75"></path>',
  cross: '<path d="M18 6L6 18M6 6l12 12"></path>',
  download:
    '<path d="M21 15v4a2 2 0 0 1-2 2H5a2 2 0 0 1-2-2v-4"></path><polyline points="7 10 12 15 17 10"></polyline>' +
    '<line x1="12" y1="15" x2="12" y2="3"></line>',
};

export function buildIcon(name, size, stroke = "currentColor") {
  const holder = document.createElement("span");
  holder.innerHTML =
    `<svg xmlns="http://www.w3.org/2000/svg" width="${size}" height="${size}" viewBox="0 0 24 24" fill="none" ` +
    `stroke="${stroke}" stroke-width="2" stroke-linecap="round" stroke-linejoin="round">${ICON_PATHS[name]}</svg>`;
  return holder.firstChild;
}

export function buildStatusTag(status, tagClass) {
  return buildElement("span", {
    className: `status-tag ${tagClass}`,
    text: String(status ?? "").toUpperCase(),
  });
}

export function buildListMessage(text, className = "loading-state", style) {
  return buildElement("div", { className, text, style });
}

// The text a list shows when loading it failed, in the error colour.
export function buildListFailure(text) {
  return buildListMessage(text, "loading-state", "color: var(--color-error);");
}

// Whether a list still holds exactly its one initial element (the first load has not drawn yet).
export function isOnlyInitialContent(list, tagName, className, text) {
  const meaningful = [...list.childNodes].filter(
    (node) => node.nodeType !== Node.TEXT_NODE || node.textContent.trim() !== "",
  );
  if (meaningful.length !== 1) return false;
  const only = meaningful[0];
  return (
    only.nodeType === Node.ELEMENT_NODE &&
    only.tagName === tagName &&
    only.className === className &&
    only.textContent === text
  );
}
