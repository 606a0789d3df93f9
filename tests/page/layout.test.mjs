// The portal's markup at load, the toast column and the tab switch.
import { test, before, after } from "node:test";
import assert from "node:assert/strict";
import { openPortal } from "../support/page-harness.mjs";

let portal;
before(async () => {
  portal = await openPortal({ clockTime: new Date("2026-03-02T06:00:00Z") });
});
after(async () => portal?.close());

test("at load only the login screen shows, with the Tasks tab selected", async () => {
  const state = await portal.page.evaluate(() => {
    const hidden = (id) => document.getElementById(id).classList.contains("hidden");
    return {
      title: document.title,
      lang: document.documentElement.lang,
      loginHidden: hidden("login-screen"),
      mainHidden: hidden("success-screen"),
      dialogsHidden: ["extension-modal", "leave-modal", "manual-time-modal"].map(hidden),
      errorHidden: hidden("error-msg"),
      checkoutHidden: hidden("manual-checkout-btn"),
      alertsDotHidden: hidden("alerts-badge"),
      loginButton: document.getElementById("login-btn").textContent.trim(),
      tabs: [...document.querySelectorAll(".tab-btn")].map((b) => [b.textContent.trim(), b.dataset.target, b.className]),
      panes: [...document.querySelectorAll(".tab-pane")].map((p) => [p.id, p.className]),
      badge: document.getElementById("session-status-badge").textContent,
      initial: document.getElementById("avatar-initial").textContent,
      user: document.getElementById("connected-user-text").textContent,
      lists: ["projects-list", "docs-list", "work-logs-list", "notifications-list", "leave-history-list"].map(
        (id) => document.getElementById(id).innerHTML,
      ),
      wfhChecked: document.getElementById("wfh-checkbox").checked,
    };
  });
  assert.equal(state.title, "Tavrin Agent");
  assert.equal(state.lang, "en");
  assert.deepEqual(
    [state.loginHidden, state.mainHidden, state.errorHidden, state.checkoutHidden, state.alertsDotHidden],
    [false, true, true, true, true],
  );
  assert.deepEqual(state.dialogsHidden, [true, true, true]);
  assert.equal(state.loginButton, "Connect Securely");
  assert.deepEqual(state.tabs, [
    ["Tasks", "tab-tasks", "tab-btn active"],
    ["Documents", "tab-docs", "tab-btn"],
    ["Report Issue", "tab-report", "tab-btn"],
    ["System", "tab-settings", "tab-btn"],
    ["Work Logs", "tab-logs", "tab-btn"],
    ["Alerts", "tab-notifications", "tab-btn"],
    ["Leave", "tab-leave", "tab-btn"],
  ]);
  assert.deepEqual(state.panes, [
    ["tab-tasks", "tab-pane active fade-in"],
    ["tab-docs", "tab-pane hidden"],
    ["tab-report", "tab-pane hidden"],
    ["tab-settings", "tab-pane hidden"],
    ["tab-logs", "tab-pane hidden"],
    ["tab-notifications", "tab-pane hidden"],
    ["tab-leave", "tab-pane hidden"],
  ]);
  assert.equal(state.badge, " Active Session");
  assert.deepEqual([state.initial, state.user, state.wfhChecked], ["U", "User", false]);
  assert.deepEqual(state.lists, [
    '<div class="loading-state">Syncing tasks...</div>',
    '<div class="loading-state">Loading documents...</div>',
    '<div class="loading-state">Loading logs...</div>',
    '<p class="empty-msg">No notifications found.</p>',
    '<p class="loading-docs">Loading history...</p>',
  ]);
  assert.deepEqual(portal.pageErrors(), []);
  assert.deepEqual(portal.commands(), ["get_supabase_config"]);
});

test("the page fits the fixed window and never scrolls", async () => {
  const box = await portal.page.evaluate(() => {
    const panel = document.querySelector("main.container").getBoundingClientRect();
    return {
      width: panel.width,
      left: panel.left,
      overflow: getComputedStyle(document.body).overflow,
      font: getComputedStyle(document.body).fontFamily,
    };
  });
  assert.equal(box.width, 400);
  assert.equal(box.left, (660 - 400) / 2);
  assert.equal(box.overflow, "clip");
  assert.match(box.font, /^Inter,/);
});

// A software-painted web view repaints whatever moves at every step, and everything drawn over it;
// a filter there is redone each time (a 60 px blur under the panel's backdrop blur cost ~40 % of a
// core). Soft shapes that move carry their softness in their paint instead, and move in steps: a
// smooth drift or ring would be repainted at every frame.
test("nothing that animates without end, nor anything inside it, is painted through a filter, and it moves in steps", async () => {
  const { endless, filtered, timings } = await portal.page.evaluate(() => {
    const name = (el, pseudo = "") => `${el.tagName.toLowerCase()}.${[...el.classList].join(".")}${pseudo}`;
    const endless = [...document.querySelectorAll("*")].filter((el) => {
      const style = getComputedStyle(el);
      return style.animationName !== "none" && style.animationIterationCount.includes("infinite");
    });
    const filtered = [];
    for (const root of endless) {
      for (const el of [root, ...root.querySelectorAll("*")]) {
        for (const pseudo of ["", "::before", "::after"]) {
          const style = getComputedStyle(el, pseudo || null);
          for (const property of ["filter", "backdrop-filter"]) {
            const value = style.getPropertyValue(property);
            if (value && value !== "none") filtered.push(`${name(el, pseudo)} ${property}: ${value}`);
          }
        }
      }
    }
    // The timing of each endless animation, and the keyframes that set a timing of their own.
    const keyframes = new Map(
      [...document.styleSheets]
        .flatMap((sheet) => [...sheet.cssRules])
        .filter((rule) => rule instanceof CSSKeyframesRule)
        .map((rule) => [rule.name, [...rule.cssRules]]),
    );
    const timings = endless.map((el) => {
      const style = getComputedStyle(el);
      const ownTimings = keyframes
        .get(style.animationName)
        .filter((frame) => frame.style.animationTimingFunction)
        .map((frame) => `${frame.keyText}: ${frame.style.animationTimingFunction}`);
      return [name(el), style.animationTimingFunction, ...ownTimings];
    });
    return { endless: endless.map((el) => name(el)), filtered, timings };
  });
  assert.deepEqual(endless, ["div.bg-shape.shape-1", "div.bg-shape.shape-2", "span.status-dot"]);
  assert.deepEqual(filtered, []);
  assert.deepEqual(timings, [
    ["div.bg-shape.shape-1", "steps(10)"],
    ["div.bg-shape.shape-2", "steps(10)"],
    // The ring is invisible from 70 % on: one step there.
    ["span.status-dot", "steps(10)", "70%: step-end"],
  ]);
});

test("toasts stack in raising order, show markup as text, and each leaves 3 s after its own start", async () => {
  const { page } = portal;
  const toasts = () =>
    page.evaluate(() =>
      [...document.querySelectorAll("#toast-container .toast")].map((t) => ({
        className: t.className,
        icon: t.querySelector(".toast-icon").textContent,
        message: t.querySelector(".toast-message").textContent,
        bold: t.querySelectorAll("b, img").length,
      })),
    );

  await page.evaluate(() => window.showToast("<b>bold</b><img src=x onerror=alert(1)>", "success"));
  await page.clock.runFor(1000);
  await page.evaluate(() => {
    window.showToast("Failed", "error");
    window.showToast("plain");
    window.showToast("odd", "warning");
  });
  assert.deepEqual(await toasts(), [
    { className: "toast success", icon: "✅", message: "<b>bold</b><img src=x onerror=alert(1)>", bold: 0 },
    { className: "toast error", icon: "❌", message: "Failed", bold: 0 },
    { className: "toast info", icon: "🔔", message: "plain", bold: 0 },
    { className: "toast warning", icon: "🔔", message: "odd", bold: 0 },
  ]);

  await page.clock.runFor(2000); // the first toast is 3 s old
  assert.deepEqual((await toasts()).map((t) => t.message), ["Failed", "plain", "odd"]);
  await page.clock.runFor(1000);
  assert.deepEqual(await toasts(), []);
});

test("a toast naming a long document without a break stays inside the window", async () => {
  const { page } = portal;
  const name = `${"quarterly_statement_".repeat(12)}final.pdf`.slice(-255);
  await page.evaluate((text) => window.showToast(text, "success"), `Saved to Downloads & opened: ${name}`);
  const box = await page.evaluate(() => {
    const toast = document.querySelector("#toast-container .toast:last-child");
    for (const animation of toast.getAnimations()) animation.finish();
    const { left, right } = toast.getBoundingClientRect();
    const message = toast.querySelector(".toast-message");
    return { left, right, width: window.innerWidth, overflow: message.scrollWidth - message.clientWidth };
  });
  assert.ok(box.left >= 0 && box.right <= box.width, `toast from ${box.left} to ${box.right} in ${box.width}`);
  assert.equal(box.overflow, 0, "the message does not run out of its toast");
  await page.clock.runFor(3000);
});

test("an empty time field shows no time until it is focused; a filled one shows its time", async () => {
  const { page } = portal;
  await page.evaluate(() => {
    document.getElementById("login-screen").classList.add("hidden");
    document.getElementById("success-screen").classList.remove("hidden");
    document.getElementById("manual-time-modal").classList.remove("hidden");
  });
  const transparent = "rgba(0, 0, 0, 0)";
  const colour = () => page.evaluate(() => getComputedStyle(document.getElementById("manual-start-time")).webkitTextFillColor);
  // The fields' colour changes through a short transition.
  const shown = () =>
    page.waitForFunction((none) => getComputedStyle(document.getElementById("manual-start-time")).webkitTextFillColor !== none, transparent, {
      timeout: 5000,
    });
  try {
    assert.equal(await colour(), transparent, "empty");
    await page.click("#manual-start-time");
    await shown();
    await page.fill("#manual-start-time", "09:30");
    await page.click("#manual-end-time");
    await shown();
  } finally {
    await page.evaluate(() => {
      document.getElementById("manual-start-time").value = "";
      document.getElementById("manual-time-modal").classList.add("hidden");
      document.getElementById("success-screen").classList.add("hidden");
      document.getElementById("login-screen").classList.remove("hidden");
    });
  }
});

test("the toast column lies above the dialogs' overlay", async () => {
  const [toastLayer, dialogLayer] = await portal.page.evaluate(() => [
    getComputedStyle(document.getElementById("toast-container")).zIndex,
    getComputedStyle(document.getElementById("leave-modal")).zIndex,
  ]);
  assert.ok(Number(toastLayer) > Number(dialogLayer), `${toastLayer} over ${dialogLayer}`);
});

test("the tab switch shows exactly the chosen panel, also when an icon inside the button is clicked", async () => {
  const { page } = portal;
  const selection = () =>
    page.evaluate(() => ({
      buttons: [...document.querySelectorAll(".tab-btn.active")].map((b) => b.dataset.target),
      shown: [...document.querySelectorAll(".tab-pane")].filter((p) => !p.classList.contains("hidden")).map((p) => p.id),
      active: [...document.querySelectorAll(".tab-pane.active")].map((p) => p.id),
    }));
  // The main screen is hidden at load; reveal it so the buttons can be clicked like a user would.
  await page.evaluate(() => document.getElementById("success-screen").classList.remove("hidden"));
  for (const target of ["tab-docs", "tab-settings", "tab-notifications", "tab-tasks"]) {
    await page.click(`.tab-btn[data-target="${target}"] svg`);
    assert.deepEqual(await selection(), { buttons: [target], shown: [target], active: [target] });
  }
  await page.evaluate(() => document.getElementById("success-screen").classList.add("hidden"));
});

test("a long name keeps the avatar's circle, and a grown description box keeps Submit Report in the window", async () => {
  const { page } = portal;
  const showMainScreen = (shown) =>
    page.evaluate((main) => {
      document.getElementById("login-screen").classList.toggle("hidden", main);
      document.getElementById("success-screen").classList.toggle("hidden", !main);
    }, shown);
  await showMainScreen(true);
  await page.evaluate(() => {
    document.getElementById("connected-user-text").textContent = "Maximilian Alexandrovich Vanderbilt-Featherstonehaugh";
  });
  try {
    const avatar = await page.locator(".avatar").boundingBox();
    assert.deepEqual([avatar.width, avatar.height], [40, 40]);

    await page.click('.tab-btn[data-target="tab-report"]');
    const box = page.locator("#issue-desc");
    const restingHeight = (await box.boundingBox()).height;
    for (const grown of [30, 1000]) {
      // Dragging the box's corner sets its height as a style.
      await box.evaluate((node, height) => (node.style.height = `${height}px`), restingHeight + grown);
      const button = await page.locator("#submit-issue-btn").boundingBox();
      assert.ok(button.y + button.height <= 560, `Submit Report ends at ${button.y + button.height} with the box ${grown} px taller`);
      const hit = await page.evaluate(
        ([x, y]) => document.elementFromPoint(x, y)?.id,
        [button.x + button.width / 2, button.y + button.height / 2],
      );
      assert.equal(hit, "submit-issue-btn", `a click reaches the button with the box ${grown} px taller`);
    }
    await box.evaluate((node) => (node.style.height = ""));
    await page.click('.tab-btn[data-target="tab-tasks"]');
  } finally {
    await showMainScreen(false);
  }
});
