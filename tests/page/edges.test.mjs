// The page at the edges of its fixed 660 × 560 window: toasts over dialogs, a page that never
// scrolls, lists whose every row can be reached, and a header whose buttons stay in the panel.
import { test, before, after } from "node:test";
import assert from "node:assert/strict";
import { openPortal } from "../support/page-harness.mjs";
import { FakeBackend } from "../support/fake-backend.mjs";

const ROWS = 14;
const many = (make) => Array.from({ length: ROWS }, (_, i) => make(i + 1));
const created = (i) => `2026-03-0${1 + (i % 2)}T0${i % 10}:00:00.000Z`;
const TABLES = {
  projects: many((i) => ({ id: i, name: `Task ${i}`, status: "active", employee_id: "E1", created_at: created(i) })),
  leave_requests: many((i) => ({
    id: i,
    employee_id: "E1",
    start_date: "2026-04-01",
    end_date: "2026-04-02",
    reason: `Leave ${i}`,
    status: "pending",
    created_at: created(i),
  })),
  manual_time_requests: many((i) => ({
    id: i,
    employee_id: "E1",
    task_name: `Offline ${i}`,
    start_time: "2026-03-02T04:00:00Z",
    end_time: "2026-03-02T05:00:00Z",
    duration_seconds: 3600,
    reason: "r",
    status: "pending",
    created_at: created(i),
  })),
  notifications: many((i) => ({
    id: i,
    type: "info",
    title: `[broadcast:all]Alert ${i}`,
    message: "m",
    created_at: `2026-03-02T05:${String(i).padStart(2, "0")}:00.000Z`,
  })),
  employee_documents: many((i) => ({ id: i, employee_id: "E1", title: `Doc ${i}`, created_at: created(i) })),
};
const LONG_LABEL = "someone.with.a.very.long.address@departments.tavrin.example";

let portal;
before(async () => {
  portal = await openPortal({ probe: true, fakeBackend: new FakeBackend(TABLES) });
  await portal.page.waitForFunction(() => window.__page && window.__page.state.client !== null);
  await portal.page.evaluate((label) => window.__page.functions.showSuccessScreen(label, "E1", null), LONG_LABEL);
});
after(async () => portal?.close());

const showTab = (target) => portal.page.click(`.tab-btn[data-target="${target}"]`);

// Whether the element's centre is on screen and it, or something inside it, is what a click there hits.
function reachable(selector) {
  return portal.page.evaluate((sel) => {
    const element = document.querySelector(sel);
    const box = element.getBoundingClientRect();
    const x = box.left + box.width / 2;
    const y = box.top + box.height / 2;
    if (x < 0 || y < 0 || x >= innerWidth || y >= innerHeight) return false;
    const hit = document.elementFromPoint(x, y);
    return hit !== null && (hit === element || element.contains(hit));
  }, selector);
}

test("a long header label ellipsises and leaves Minimize to Tray inside the panel, clickable", async () => {
  const label = await portal.page.evaluate(() => {
    const node = document.getElementById("connected-user-text");
    return { text: node.textContent, clipped: node.scrollWidth > node.clientWidth, overflow: getComputedStyle(node).textOverflow };
  });
  assert.deepEqual(label, { text: LONG_LABEL, clipped: true, overflow: "ellipsis" });
  assert.equal(await reachable("#hide-btn"), true);
});

test("every row of every list can be reached by scrolling the list", async () => {
  const lists = [
    ["tab-tasks", "#projects-list"],
    ["tab-docs", "#docs-list"],
    ["tab-logs", "#work-logs-list"],
    ["tab-notifications", "#notifications-list"],
    ["tab-leave", "#leave-history-list"],
  ];
  for (const [tab, list] of lists) {
    await showTab(tab);
    const cards = portal.page.locator(`${list} > .card, ${list} > .notification-card`);
    await portal.page.waitForFunction((sel) => document.querySelectorAll(`${sel} > .card, ${sel} > .notification-card`).length === 14, list);
    for (const which of ["first", "last"]) {
      await portal.page.evaluate(
        ([sel, end]) => {
          const node = document.querySelector(sel);
          node.scrollTop = end === "first" ? 0 : node.scrollHeight;
        },
        [list, which],
      );
      const index = which === "first" ? 1 : (await cards.count());
      assert.equal(await reachable(`${list} > :nth-child(${index + (list === "#notifications-list" ? 1 : 0)})`), true, `${list} ${which}`);
    }
  }
});

test("focus moving below the fold never scrolls the page, and nothing makes it wider", async () => {
  await showTab("tab-report");
  await portal.page.focus("#issue-desc");
  await portal.page.keyboard.press("Tab");
  await portal.page.keyboard.press("Tab");
  const scroll = await portal.page.evaluate(() => ({
    x: scrollX,
    y: scrollY,
    top: document.scrollingElement.scrollTop,
    bodyTop: document.body.scrollTop,
    width: document.scrollingElement.scrollWidth,
    height: document.scrollingElement.scrollHeight,
  }));
  assert.deepEqual(scroll, { x: 0, y: 0, top: 0, bodyTop: 0, width: 660, height: 560 });
  await portal.page.mouse.wheel(0, 400);
  assert.equal(await portal.page.evaluate(() => scrollY), 0);
  assert.equal(await reachable(".app-header"), true);
});

test("a refusal raised over a dialog shows above the dialog's overlay", async () => {
  await showTab("tab-leave");
  await portal.page.click("#open-leave-modal-btn");
  await portal.page.click("#leave-submit-btn");
  await portal.page.waitForSelector("#toast-container .toast.error");
  await portal.page.evaluate(() => {
    const toast = document.querySelector("#toast-container .toast.error");
    const slideIn = toast.getAnimations().filter((animation) => animation.animationName === "slideInRight");
    return Promise.all(slideIn.map((animation) => animation.finished));
  });
  assert.equal(await reachable("#toast-container .toast.error"), true);
  assert.deepEqual((await portal.toasts()).at(-1), { message: "Please fill in all fields.", type: "error" });
});
