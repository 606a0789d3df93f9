// Malformed and hostile input, CORS, and the test control interface (faults, clock, log).
import { after, before, beforeEach, describe, test } from 'node:test';
import assert from 'node:assert/strict';
import { startLocalBackend } from '../support/local-backend.mjs';
import { rawRequest } from './raw-http.mjs';
import { newClient, restHeaders } from './client-helpers.mjs';

let backend;
before(async () => {
  backend = await startLocalBackend({ port: 0 });
});
after(async () => {
  await backend?.stop();
});
beforeEach(async () => {
  await backend.reset();
  await backend.seed({
    tables: {
      employees: [{ id: 'EMP001', name: 'Asha', email: 'asha@example.com' }],
      notifications: [{ type: 'info', title: "Robert'); DROP TABLE notifications;--", message: '%_*' }],
    },
  });
});

async function call(method, target, { body, headers = {} } = {}) {
  const res = await fetch(`${backend.url}${target}`, {
    method, body, headers: restHeaders(backend, { 'Content-Type': 'application/json', ...headers }),
  });
  const text = await res.text();
  return { status: res.status, text, json: text ? JSON.parse(text) : null, headers: res.headers };
}

async function notificationCount() {
  return (await call('GET', '/rest/v1/notifications?select=id')).json.length;
}

describe('hostile input stays data', () => {
  test('names outside the schema are refused before any SQL runs', async () => {
    const cases = [
      ['/rest/v1/notifications?select=id,title;DROP TABLE notifications', 400],
      ['/rest/v1/notifications?select=id&title"=eq.x', 400],
      ['/rest/v1/notifications?select=id&order=title;DELETE FROM notifications', 400],
      ['/rest/v1/notifications?select=*&id) OR (1=1=eq.1', 400],
      ['/rest/v1/notifications"; DROP TABLE employees;--', 404],
      ['/rest/v1/sqlite_master?select=*', 404],
      ['/rest/v1/auth_users?select=*', 404],
      ['/rest/v1/notifications?select=_row', 400],
    ];
    for (const [target, status] of cases) {
      const res = await call('GET', target);
      assert.equal(res.status, status, target);
      assert.equal(typeof res.json.message, 'string');
    }
    assert.equal(await notificationCount(), 1);
    assert.equal((await call('GET', '/rest/v1/employees?select=id')).json.length, 1);
  });

  test('quotes and wildcards in values are matched literally where they should be', async () => {
    const title = encodeURIComponent("Robert'); DROP TABLE notifications;--");
    assert.equal((await call('GET', `/rest/v1/notifications?title=eq.${title}`)).json.length, 1);
    assert.equal((await call('GET', `/rest/v1/notifications?title=eq.x' OR '1'='1`)).json.length, 0);
    assert.equal((await call('GET', '/rest/v1/notifications?message=like.\\%\\_*')).json.length, 1);
    assert.equal((await call('GET', '/rest/v1/notifications?message=like.\\%\\%*')).json.length, 0);
    assert.equal((await call('GET', '/rest/v1/notifications?title=like.robert*')).json.length, 0);
    assert.equal((await call('GET', '/rest/v1/notifications?title=in.("x","Robert\'); DROP TABLE notifications;--")')).json.length, 1);
  });

  test('hostile keys in an insert body are refused and nothing is stored', async () => {
    const res = await call('POST', '/rest/v1/notifications', {
      body: JSON.stringify([{ title: 'ok' }, { 'title) VALUES (1); --': 'x' }]),
    });
    assert.equal(res.status, 400);
    assert.equal(await notificationCount(), 1);
  });

  test('malformed queries and bodies get a 400 JSON error, never a crash', async () => {
    const cases = [
      ['GET', '/rest/v1/notifications?id=eq', undefined],
      ['GET', '/rest/v1/notifications?id=neq.1', undefined],
      ['GET', '/rest/v1/notifications?id=in.(1,2', undefined],
      ['GET', '/rest/v1/notifications?id=in.("1)', undefined],
      ['GET', '/rest/v1/notifications?limit=-1', undefined],
      ['GET', '/rest/v1/notifications?limit=ten', undefined],
      ['GET', '/rest/v1/notifications?order=id.sideways', undefined],
      ['GET', '/rest/v1/notifications?select=id:title', undefined],
      ['GET', '/rest/v1/notifications?select=employees(id)', undefined],
      ['GET', '/rest/v1/notifications?created_at=gt.yesterday', undefined],
      ['GET', '/rest/v1/notifications?id=eq.99999999999999999999', undefined],
      ['GET', '/rest/v1/notifications?title=eq.%FF%FE', undefined],
      ['GET', '/rest/v1/notifications?id=like.1', undefined],
      ['POST', '/rest/v1/notifications', ''],
      ['POST', '/rest/v1/notifications', '{"title":'],
      ['POST', '/rest/v1/notifications', '[1,2]'],
      ['POST', '/rest/v1/notifications', '"text"'],
      ['POST', '/rest/v1/notifications', '[{"title":"a"},{"message":"b"}]'],
      ['POST', '/rest/v1/notifications', '{"id":null,"title":"x"}'],
      ['POST', '/rest/v1/notifications', '{"id":1.5,"title":"x"}'],
      ['POST', '/rest/v1/notifications', '{"created_at":"not a time"}'],
      ['POST', '/rest/v1/notifications', '{"title":"\\ud800"}'],
      ['PATCH', '/rest/v1/notifications?id=eq.1', '[{"title":"x"}]'],
      ['PATCH', '/rest/v1/notifications?id=eq.1', '{"nope":1}'],
      ['PATCH', '/rest/v1/notifications', '{"title":"x"}'],
    ];
    for (const [method, target, body] of cases) {
      const res = await call(method, target, { body });
      assert.equal(res.status, 400, `${method} ${target} ${body}`);
      assert.deepEqual(Object.keys(res.json).sort(), ['code', 'details', 'hint', 'message']);
    }
    assert.equal(await notificationCount(), 1);
  });

  test('a failing row rolls back the rows of the same request', async () => {
    const res = await call('POST', '/rest/v1/notifications', {
      body: JSON.stringify([{ id: 50, title: 'a' }, { id: 50, title: 'b' }]),
    });
    assert.equal(res.status, 409);
    assert.equal(res.json.code, '23505');
    assert.equal(await notificationCount(), 1);
  });

  test('a single-object write that matches several rows is undone', async () => {
    await call('POST', '/rest/v1/notifications', { body: JSON.stringify([{ title: 'a' }, { title: 'a' }]) });
    const res = await call('PATCH', '/rest/v1/notifications?title=eq.a', {
      body: '{"message":"changed"}',
      headers: { Accept: 'application/vnd.pgrst.object+json', Prefer: 'return=representation' },
    });
    assert.equal(res.status, 406);
    assert.equal(res.json.details, 'The result contains 2 rows');
    assert.equal((await call('GET', '/rest/v1/notifications?message=eq.changed')).json.length, 0);
  });

  test('other methods and paths answer with JSON errors', async () => {
    assert.equal((await call('DELETE', '/rest/v1/notifications?id=eq.1')).status, 405);
    assert.equal((await call('PUT', '/rest/v1/notifications?id=eq.1', { body: '{}' })).status, 405);
    assert.equal((await call('GET', '/auth/v1/settings')).status, 404);
    assert.equal((await call('POST', '/auth/v1/token?grant_type=magic', { body: '{}' })).status, 400);
    assert.equal((await call('POST', '/auth/v1/token?grant_type=password', { body: 'not json' })).status, 400);
    assert.equal(await notificationCount(), 1);
  });

  test('a request line the server cannot read does not stop it', async () => {
    const res = await rawRequest(backend.url, 'GARBAGE\r\n\r\n');
    assert.ok(res.status === 400 || res.closed);
    assert.equal(await notificationCount(), 1);
  });
});

describe('CORS', () => {
  test('a preflight from the page origin is answered with the requested headers', async () => {
    const res = await fetch(`${backend.url}/rest/v1/projects?select=*`, {
      method: 'OPTIONS',
      headers: {
        Origin: 'tavrin://localhost',
        'Access-Control-Request-Method': 'PATCH',
        'Access-Control-Request-Headers': 'apikey,authorization,content-type,prefer,x-client-info',
        'Access-Control-Request-Private-Network': 'true',
      },
    });
    assert.ok(res.status === 200 || res.status === 204);
    assert.equal(res.headers.get('access-control-allow-origin'), '*');
    assert.equal(res.headers.get('access-control-allow-methods'), 'GET, POST, PATCH, DELETE, OPTIONS');
    assert.equal(res.headers.get('access-control-allow-headers'), 'apikey,authorization,content-type,prefer,x-client-info');
    assert.equal(res.headers.get('access-control-allow-private-network'), 'true');
  });

  test('answers carry the allow-origin header, errors included', async () => {
    for (const target of ['/rest/v1/employees', '/rest/v1/nope', '/auth/v1/user']) {
      const res = await fetch(`${backend.url}${target}`, { headers: { Origin: 'tavrin://localhost', apikey: backend.anonKey } });
      assert.equal(res.headers.get('access-control-allow-origin'), '*', target);
    }
  });
});

describe('control interface', () => {
  test('a status fault answers the next N matching requests, then normal service resumes', async () => {
    await backend.fault({ method: 'POST', table: 'notifications', count: 2, status: 503, body: { message: 'down' } });
    const statuses = [];
    for (let i = 0; i < 3; i++) statuses.push((await call('POST', '/rest/v1/notifications', { body: '{"title":"t"}' })).status);
    assert.deepEqual(statuses, [503, 503, 201]);
    assert.equal((await call('GET', '/rest/v1/notifications?select=id')).status, 200);
    const log = await backend.requests({ table: 'notifications', method: 'POST' });
    assert.deepEqual(log.map((e) => e.fault ?? null), ['status', 'status', null]);

    await backend.fault({ method: 'GET', table: 'employees', status: 500 });
    const { data, error, status } = await newClient(backend).from('employees').select('id');
    assert.deepEqual([data, status, error.message], [null, 500, 'Injected fault']);
  });

  test('a dropped connection gives the client a network error and stores nothing', async () => {
    await backend.fault({ method: 'POST', table: 'notifications', drop: true });
    const { error, status } = await newClient(backend).from('notifications').insert({ title: 'lost' });
    assert.equal(status, 0);
    assert.match(error.message, /fetch failed|terminated|socket/i);
    assert.equal(await notificationCount(), 1);
  });

  test('a delay holds the answer back, then serves it', async () => {
    await backend.fault({ method: 'GET', table: 'employees', delay_ms: 300 });
    const started = Date.now();
    const res = await call('GET', '/rest/v1/employees?select=id');
    assert.equal(res.status, 200);
    assert.deepEqual(res.json, [{ id: 'EMP001' }]);
    assert.ok(Date.now() - started >= 250);
  });

  test('the request log records method, path, parsed query, headers, body and caller', async () => {
    await backend.clearRequests();
    await call('GET', '/rest/v1/employees?select=id&name=eq.A+B%2Bc&name=like.*');
    const [entry] = await backend.requests({ table: 'employees' });
    assert.equal(entry.method, 'GET');
    assert.equal(entry.path, '/rest/v1/employees');
    assert.equal(entry.raw_query, 'select=id&name=eq.A+B%2Bc&name=like.*');
    assert.deepEqual(entry.query, [['select', 'id'], ['name', 'eq.A B+c'], ['name', 'like.*']]);
    assert.equal(entry.headers.apikey, backend.anonKey);
    assert.equal(entry.caller, 'anon');
    assert.equal(entry.status, 200);
  });

  test("the helper's requests go through after the test held its event loop past the servers' keep-alive time", async () => {
    await backend.requests();
    assert.equal((await backend.rows('employees')).length, 1);
    // As a synchronous screenshot on a loaded machine does: no timer runs for 6 s, while both
    // servers close an idle connection after 5 s.
    Atomics.wait(new Int32Array(new SharedArrayBuffer(4)), 0, 0, 6000);
    assert.ok(Array.isArray(await backend.requests()));
    assert.equal((await backend.rows('employees')).length, 1);
  });

  test('bad control requests are refused', async () => {
    await assert.rejects(backend.fault({ method: 'GET' }), /400/);
    await assert.rejects(backend.fault({ status: 42 }), /400/);
    await assert.rejects(backend.setClock('not a time'), /400/);
    await assert.rejects(backend.seed({ tables: { nope: [] } }), /unknown table/);
    await assert.rejects(backend.seed({ tables: { employees: [{ id: 'X', salary: 1 }] } }), /salary/);
    assert.equal((await call('GET', '/rest/v1/employees?select=id')).json.length, 1);
  });

  test('a clock set to run on keeps advancing from the given instant', async () => {
    await backend.setClock('2030-01-01T00:00:00Z', { frozen: false });
    await call('POST', '/rest/v1/notifications', { body: '{"title":"later"}' });
    const [row] = (await call('GET', '/rest/v1/notifications?title=eq.later&select=created_at')).json;
    const at = Date.parse(row.created_at);
    assert.ok(at >= Date.parse('2030-01-01T00:00:00Z') && at < Date.parse('2030-01-01T00:01:00Z'));
  });
});
