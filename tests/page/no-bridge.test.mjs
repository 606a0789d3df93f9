// Without the agent's bridge the portal attaches nothing, so nothing can be signed in.
import { test } from "node:test";
import assert from "node:assert/strict";
import { openPortal } from "../support/page-harness.mjs";

test("without the bridge the sign-in form does nothing and the page asks the agent nothing", async () => {
  const portal = await openPortal({ installBridge: false });
  try {
    const { page } = portal;
    await page.fill("#email", "ada@example.com");
    await page.fill("#password", "secret");
    // Without handlers the browser submits the form itself, which loads the page again.
    await Promise.all([page.waitForEvent("load"), page.click("#login-btn")]);
    assert.equal((await page.textContent("#login-btn")).trim(), "Connect Securely");
    assert.equal(await page.isDisabled("#login-btn"), false);
    // The browser's own form submission may reload the page; every load stops at the same place.
    assert.ok(portal.pageErrors().length >= 1);
    for (const error of portal.pageErrors()) assert.match(error.message, /bridge/);
    assert.deepEqual(portal.commands(), []);
  } finally {
    await portal.close();
  }
});
