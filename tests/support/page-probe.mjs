// The page script as served, plus a window into its modules for tests: `window.__page.state` is the
// page's one state object and `window.__page.functions` its list, check and rule functions.
import "../../src/script/main.js";
import { page } from "../../src/script/state.js";
import * as alerts from "../../src/script/alerts.js";
import * as documents from "../../src/script/documents.js";
import * as requests from "../../src/script/requests.js";
import * as session from "../../src/script/session.js";
import * as tasks from "../../src/script/tasks.js";
import * as broadcasts from "../../src/script/rules/broadcasts.js";
import * as dates from "../../src/script/rules/dates.js";

window.__page = {
  state: page,
  functions: { ...alerts, ...documents, ...requests, ...session, ...tasks, ...broadcasts, ...dates },
};
