// An in-memory stand-in for the backend and an in-page client with the chained query shape of the
// backend's JavaScript client, for page tests that need exact control over answers, faults and order.
//
//   const backend = new FakeBackend({ projects: [...] });
//   backend.fail((query) => query.table === "projects");     // answer { error }
//   const release = backend.hold((query) => ...);            // answer only once release() is called
//   const releaseAll = backend.holdEvery((query) => ...);    // the same for every query matching on arrival
//   backend.queries                                          // every query, as { table, action, filters, ... }

// In-page client with the chained query shape of the backend's JavaScript client; the test process answers.
export function fakeClientScript() {
  window.__makeFakeClient = () => {
    class Query {
      constructor(table) {
        this.q = { table, action: "select", columns: "*", filters: [], order: [], limit: null, single: null };
      }
      select(columns = "*") {
        if (this.q.action === "select") this.q.columns = columns;
        else this.q.returning = columns;
        return this;
      }
      insert(values) {
        Object.assign(this.q, { action: "insert", values });
        return this;
      }
      update(values) {
        Object.assign(this.q, { action: "update", values });
        return this;
      }
      addFilter(op, column, value) {
        this.q.filters.push({ op, column, value });
        return this;
      }
      filter(column, op, value) {
        return this.addFilter(op, column, value);
      }
      eq(c, v) { return this.addFilter("eq", c, v); }
      neq(c, v) { return this.addFilter("neq", c, v); }
      lt(c, v) { return this.addFilter("lt", c, v); }
      lte(c, v) { return this.addFilter("lte", c, v); }
      gt(c, v) { return this.addFilter("gt", c, v); }
      gte(c, v) { return this.addFilter("gte", c, v); }
      like(c, v) { return this.addFilter("like", c, v); }
      in(c, v) { return this.addFilter("in", c, v); }
      order(column, { ascending = true } = {}) {
        this.q.order.push({ column, ascending });
        return this;
      }
      limit(count) {
        this.q.limit = count;
        return this;
      }
      single() {
        this.q.single = "single";
        return this;
      }
      maybeSingle() {
        this.q.single = "maybe";
        return this;
      }
      then(resolve, reject) {
        return window.__backendQuery(JSON.parse(JSON.stringify(this.q))).then((answer) => {
          if (answer && answer.thrown) throw new Error(answer.thrown);
          return answer;
        }).then(resolve, reject);
      }
    }
    return { from: (table) => new Query(table) };
  };
  window.supabase = {
    createClient: () => ({
      ...window.__makeFakeClient(),
      auth: {
        getSession: async () => ({ data: { session: null }, error: null }),
        signInWithPassword: async () => ({ data: null, error: { message: "Invalid login credentials" } }),
        signOut: async () => ({ error: null }),
      },
    }),
  };
}

function likeToRegExp(pattern) {
  const escaped = String(pattern).replace(/[.*+?^${}()|[\]\\]/g, "\\$&");
  return new RegExp(`^${escaped.replace(/%/g, ".*").replace(/_/g, ".")}$`, "s");
}

// The values of an "in" filter: an array, or the filter text "(a,\"b,c\")" with backslash escapes.
function inListValues(value) {
  if (Array.isArray(value)) return value.map(String);
  const text = String(value).replace(/^\(|\)$/g, "");
  const values = [];
  for (let i = 0; i < text.length; ) {
    let item = "";
    if (text[i] === '"') {
      for (i += 1; i < text.length && text[i] !== '"'; i += 1) {
        if (text[i] === "\\") i += 1;
        item += text[i];
      }
      i += 2; // closing quote and comma
    } else {
      const comma = text.indexOf(",", i);
      item = text.slice(i, comma === -1 ? text.length : comma);
      i = comma === -1 ? text.length : comma + 1;
    }
    values.push(item);
  }
  return values;
}

function matchesFilter(row, { op, column, value }) {
  const cell = row[column];
  switch (op) {
    case "eq":
      return cell !== null && cell !== undefined && String(cell) === String(value);
    case "neq":
      return String(cell) !== String(value);
    case "lt":
      return cell != null && cell < value;
    case "lte":
      return cell != null && cell <= value;
    case "gt":
      return cell != null && cell > value;
    case "gte":
      return cell != null && cell >= value;
    case "like":
      return cell != null && likeToRegExp(value).test(String(cell));
    case "in":
      return cell != null && inListValues(value).includes(String(cell));
    default:
      throw new Error(`fake backend: filter ${op} not supported`);
  }
}

function project(row, columns) {
  if (columns.trim() === "*") return { ...row };
  const picked = {};
  for (const column of columns.split(",").map((name) => name.trim())) picked[column] = row[column] ?? null;
  return picked;
}

// Tables in memory with the backend's filters, order, limit and single-row forms.
export class FakeBackend {
  constructor(tables = {}) {
    this.tables = structuredClone(tables);
    this.queries = [];
    this.faults = [];
    this.holds = [];
    this.gates = [];
    this.nextId = 9000;
  }

  rows(table) {
    return this.tables[table] ?? (this.tables[table] = []);
  }

  // Queries matching `match` (a function of the query) answer `answer`: { error } or { thrown }.
  fail(match, answer = { error: { message: "backend refused" } }) {
    this.faults.push({ match, answer });
  }

  // Queries matching `match` wait until the returned release() is called.
  hold(match) {
    let release;
    const gate = new Promise((resolve) => (release = resolve));
    this.holds.push({ match, gate });
    return release;
  }

  // Every query that matches `match` when it arrives waits until the returned release() is called.
  holdEvery(match) {
    let release;
    const gate = new Promise((resolve) => (release = resolve));
    const entry = { match, gate };
    this.gates.push(entry);
    return () => {
      this.gates.splice(this.gates.indexOf(entry), 1);
      release();
    };
  }

  queriesOf(table, action = "select") {
    return this.queries.filter((query) => query.table === table && query.action === action);
  }

  async handle(query) {
    this.queries.push(query);
    const gates = this.gates.filter(({ match }) => match(query)).map(({ gate }) => gate);
    const hold = this.holds.find(({ match }) => match(query));
    if (hold) {
      this.holds.splice(this.holds.indexOf(hold), 1);
      await hold.gate;
    }
    await Promise.all(gates);
    const fault = this.faults.find(({ match }) => match(query));
    if (fault) return { data: null, ...fault.answer };

    const table = this.rows(query.table);
    if (query.action === "insert") {
      const values = Array.isArray(query.values) ? query.values : [query.values];
      for (const value of values) {
        table.push({ id: this.nextId++, created_at: new Date().toISOString(), ...value });
      }
      return { data: null, error: null };
    }
    let matched = table.filter((row) => query.filters.every((filter) => matchesFilter(row, filter)));
    if (query.action === "update") {
      for (const row of matched) Object.assign(row, structuredClone(query.values));
      const changed = query.returning ? matched.map((row) => project(row, query.returning)) : null;
      return { data: changed, error: null };
    }
    for (const { column, ascending } of [...query.order].reverse()) {
      matched = [...matched].sort((a, b) => {
        if (a[column] === b[column]) return 0;
        return (a[column] < b[column]) === ascending ? -1 : 1;
      });
    }
    if (query.limit !== null) matched = matched.slice(0, query.limit);
    const data = matched.map((row) => project(row, query.columns));
    if (query.single === "maybe" || query.single === "single") {
      if (data.length > 1 || (data.length === 0 && query.single === "single")) {
        return { data: null, error: { code: "PGRST116", message: "JSON object requested, multiple (or no) rows returned" } };
      }
      return { data: data[0] ?? null, error: null };
    }
    return { data, error: null };
  }
}
