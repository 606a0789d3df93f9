// The sign-in shared by the sign-in, check-in and tracking-decision tests: one local backend per test file
// (emptied before each test), Ada's account, and a sign-in that reports what the page did.
import { before, after, beforeEach } from "node:test";
import { startLocalBackend } from "../support/local-backend.mjs";
import { ADA, TODAY, openOn, signIn, settled, screenState, trackingCommands, attendanceOf, user, rowsOf } from "./session-fixture.mjs";

export const START = ["start_monitoring_with_credentials", { employeeId: "emp-7" }];
export const PAUSE = ["pause_monitoring"];

export const leave = (start_date, end_date, status = "approved") => ({ employee_id: "emp-7", start_date, end_date, status, reason: "r" });
export const today = (status, extra = {}) => ({ employee_id: "emp-7", date: TODAY, status, check_in: null, check_out: null, ...extra });

// Registers the test file's backend; `local.backend` is there from the first test on.
export function localSignIn() {
  const local = { backend: null };
  before(async () => {
    local.backend = await startLocalBackend();
  });
  after(async () => local.backend?.stop());
  beforeEach(async () => local.backend.reset());

  // Seeds Ada's account and `seed`, opens the portal and signs in; the portal is left open.
  local.signInWith = async (seed, { wfh = false, email = ADA.email, bridge } = {}) => {
    const { backend } = local;
    await backend.seed({ users: [user(email, "auth-ada")], ...seed });
    const portal = await openOn(backend, { bridge });
    try {
      await signIn(portal, email, { wfh });
      await settled(portal);
      return {
        portal,
        state: await screenState(portal.page),
        commands: trackingCommands(portal),
        attendance: attendanceOf(await rowsOf(backend, "attendance_records"), "emp-7"),
      };
    } catch (error) {
      await portal.close();
      throw error;
    }
  };

  // The same sign-in, with the portal closed again.
  local.run = async (seed, options) => {
    const outcome = await local.signInWith(seed, options);
    await outcome.portal.close();
    return outcome;
  };
  return local;
}
