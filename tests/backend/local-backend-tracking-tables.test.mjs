// The local backend against the tracking task's five kinds of request, written here by hand in the
// shape the agent uses: this checks the stand-in backend, not the agent (the agent's own bytes are
// checked on the wire by agent/tests/monitor).
import { after, before, beforeEach, describe, test } from 'node:test';
import assert from 'node:assert/strict';
import { startLocalBackend } from '../support/local-backend.mjs';
import { rawRequest } from './raw-http.mjs';

let backend;
let host;

function request(method, target, headers, body) {
  const lines = [`${method} ${target} HTTP/1.1`, `Host: ${host}`];
  for (const [name, value] of headers) lines.push(`${name}: ${value}`);
  lines.push('Accept: */*');
  if (body !== undefined) lines.push(`Content-Length: ${Buffer.byteLength(body)}`);
  return rawRequest(backend.url, lines.join('\r\n') + '\r\n\r\n' + (body ?? ''));
}

const keyHeaders = () => [['apikey', backend.anonKey], ['Authorization', `Bearer ${backend.anonKey}`]];
const jsonHeaders = () => [...keyHeaders(), ['Content-Type', 'application/json']];
const insertHeaders = () => [...jsonHeaders(), ['Prefer', 'return=minimal']];

async function rows(table, query = '') {
  const res = await fetch(`${backend.url}/rest/v1/${table}?${query}`, {
    headers: { apikey: backend.anonKey, Authorization: `Bearer ${backend.anonKey}` },
  });
  return res.json();
}

before(async () => {
  backend = await startLocalBackend({ port: 0 });
  host = new URL(backend.url).host;
});
after(async () => {
  await backend?.stop();
});
beforeEach(async () => {
  await backend.reset();
  await backend.seed({
    tables: {
      app_classifications: [
        { process_name: 'code', category: 'productive' },
        { process_name: 'ÉDITEUR', category: null },
      ],
    },
  });
  await backend.setClock('2026-12-17T03:04:05.123456Z');
});

describe('classification refresh', () => {
  test('GET answers a compact array of {process_name, category} in list order', async () => {
    const res = await request('GET', '/rest/v1/app_classifications?select=process_name,category', keyHeaders());
    assert.equal(res.status, 200);
    assert.match(res.headers['content-type'], /^application\/json/);
    assert.equal(res.body, '[{"process_name":"code","category":"productive"},{"process_name":"ÉDITEUR","category":null}]');
  });
});

describe('raw-log upload', () => {
  test('POST of a batch: 201, empty body; rows stored with the server time', async () => {
    const batch = '[{"employee_id":"EMP001","process_name":"Idle","window_title":"Away from keyboard","duration_seconds":10},' +
      '{"employee_id":"EMP001","process_name":"code","window_title":"main.cpp — \\"tavrin\\"","duration_seconds":5},' +
      '{"employee_id":"EMP001","process_name":"Other / Background Apps","window_title":"","duration_seconds":4294967295}]';
    const res = await request('POST', '/rest/v1/screentime_raw_logs', insertHeaders(), batch);
    assert.equal(res.status, 201);
    assert.equal(res.body, '');
    assert.deepEqual(await rows('screentime_raw_logs', 'select=*'), [
      { id: 1, employee_id: 'EMP001', process_name: 'Idle', window_title: 'Away from keyboard', duration_seconds: 10, timestamp: '2026-12-17T03:04:05.123456+00:00' },
      { id: 2, employee_id: 'EMP001', process_name: 'code', window_title: 'main.cpp — "tavrin"', duration_seconds: 5, timestamp: '2026-12-17T03:04:05.123456+00:00' },
      { id: 3, employee_id: 'EMP001', process_name: 'Other / Background Apps', window_title: '', duration_seconds: 4294967295, timestamp: '2026-12-17T03:04:05.123456+00:00' },
    ]);
  });

  test('a large batch sent with Expect: 100-continue is accepted', async () => {
    const many = Array.from({ length: 400 }, (_, i) =>
      `{"employee_id":"EMP001","process_name":"p${i}","window_title":"${'t'.repeat(40)}","duration_seconds":5}`);
    const body = `[${many.join(',')}]`;
    const res = await request('POST', '/rest/v1/screentime_raw_logs', [...insertHeaders(), ['Expect', '100-continue']], body);
    assert.equal(res.status, 201);
    assert.equal((await rows('screentime_raw_logs', 'select=id')).length, 400);
  });

  test('a refused upload leaves nothing stored', async () => {
    const res = await request('POST', '/rest/v1/screentime_raw_logs', [['apikey', backend.anonKey], ['Authorization', 'Bearer wrong'],
      ['Content-Type', 'application/json'], ['Prefer', 'return=minimal']],
    '[{"employee_id":"EMP001","process_name":"Idle","window_title":"Away from keyboard","duration_seconds":10}]');
    assert.equal(res.status, 401);
    assert.equal(res.statusLine, 'HTTP/1.1 401 Unauthorized');
    assert.deepEqual(await rows('screentime_raw_logs'), []);
  });
});

describe('daily summaries', () => {
  const lookup = (employee, app, date) =>
    `/rest/v1/screentime_daily_summary?employee_id=eq.${employee}&app_name=eq.${app}&date=eq.${date}&select=id,total_minutes`;

  test('lookup finds nothing, insert of a one-row array, lookup finds it, update adds up', async () => {
    const employee = 'EMP%20001%26x';
    const app = 'Other%20%2F%20Background%20Apps';
    const first = await request('GET', lookup(employee, app, '2026-12-17'), keyHeaders());
    assert.deepEqual([first.status, first.body], [200, '[]']);

    const insert = await request('POST', '/rest/v1/screentime_daily_summary', insertHeaders(),
      '[{"employee_id":"EMP 001&x","app_name":"Other / Background Apps","category":"neutral","total_minutes":1,"date":"2026-12-17"}]');
    assert.deepEqual([insert.status, insert.body], [201, '']);

    const found = await request('GET', lookup(employee, app, '2026-12-17'), keyHeaders());
    assert.equal(found.body, '[{"id":1,"total_minutes":1}]');

    const update = await request('PATCH', '/rest/v1/screentime_daily_summary?id=eq.1', jsonHeaders(), '{"total_minutes":3}');
    assert.deepEqual([update.status, update.body], [204, '']);
    assert.deepEqual(await rows('screentime_daily_summary', 'select=*'), [
      { id: 1, employee_id: 'EMP 001&x', app_name: 'Other / Background Apps', category: 'neutral', total_minutes: 3, date: '2026-12-17' },
    ]);

    const otherDay = await request('GET', lookup(employee, app, '2026-12-18'), keyHeaders());
    assert.equal(otherDay.body, '[]');
  });

  test('non-ASCII row names arrive percent-encoded per UTF-8 byte', async () => {
    await request('POST', '/rest/v1/screentime_daily_summary', insertHeaders(),
      '[{"employee_id":"EMP001","app_name":"ÉDITEUR","category":"productive","total_minutes":2,"date":"2026-12-17"}]');
    const res = await request('GET', lookup('EMP001', '%C3%89DITEUR', '2026-12-17'), keyHeaders());
    assert.equal(res.body, '[{"id":1,"total_minutes":2}]');
  });

  test('two rows for the same day come back in insertion order', async () => {
    const body = (minutes) => `[{"employee_id":"E","app_name":"code","category":"productive","total_minutes":${minutes},"date":"2026-12-17"}]`;
    await request('POST', '/rest/v1/screentime_daily_summary', insertHeaders(), body(9));
    await request('POST', '/rest/v1/screentime_daily_summary', insertHeaders(), body(4));
    const res = await request('GET', lookup('E', 'code', '2026-12-17'), keyHeaders());
    assert.equal(res.body, '[{"id":1,"total_minutes":9},{"id":2,"total_minutes":4}]');
  });

  test('an update of an id that does not exist, and a negative id, change nothing', async () => {
    for (const target of ['/rest/v1/screentime_daily_summary?id=eq.42', '/rest/v1/screentime_daily_summary?id=eq.-7']) {
      const res = await request('PATCH', target, jsonHeaders(), '{"total_minutes":5}');
      assert.equal(res.status, 204);
    }
    assert.deepEqual(await rows('screentime_daily_summary'), []);
  });
});
