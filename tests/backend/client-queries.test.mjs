// Every query form the page uses, sent by the real client library.
import { after, before, beforeEach, describe, test } from 'node:test';
import assert from 'node:assert/strict';
import { startLocalBackend } from '../support/local-backend.mjs';
import { newClient } from './client-helpers.mjs';

const seed = {
  tables: {
    employees: [
      { id: 'EMP001', name: 'Asha', department: 'Engineering', email: 'asha@example.com' },
      { id: 'EMP002', name: 'Rahul', department: null, email: 'rahul@example.com' },
    ],
    department_settings: [
      { department_name: 'Engineering', is_tracking_enabled: true },
      { department_name: 'Sales', is_tracking_enabled: false },
      { department_name: 'Ops', is_tracking_enabled: null },
    ],
    attendance_records: [
      { employee_id: 'EMP001', date: '2026-12-15', status: 'present', check_in: '03:30:00', check_out: null },
      { employee_id: 'EMP001', date: '2026-12-16', status: 'wfh', check_in: '04:00:00', check_out: '12:00:00' },
      { employee_id: 'EMP002', date: '2026-12-16', status: 'absent' },
    ],
    leave_requests: [
      { employee_id: 'EMP001', employee_name: 'Asha', start_date: '2026-12-16', end_date: '2026-12-18',
        status: 'approved', created_at: '2026-12-01T00:00:00Z' },
      { employee_id: 'EMP001', employee_name: 'Asha', start_date: '2026-12-24', end_date: '2026-12-24',
        status: 'pending', created_at: '2026-12-02T00:00:00Z' },
    ],
    screentime_raw_logs: [
      { employee_id: 'EMP001', process_name: 'code', window_title: 'a', duration_seconds: 10,
        timestamp: '2026-12-16T23:59:59.999+00:00' },
      { employee_id: 'EMP001', process_name: 'code', window_title: 'b', duration_seconds: 10,
        timestamp: '2026-12-17T00:00:00+00:00' },
      { employee_id: 'EMP001', process_name: 'code', window_title: 'c', duration_seconds: 10,
        timestamp: '2026-12-17T03:04:05.5+00:00' },
      { employee_id: 'EMP001', process_name: 'code', window_title: 'd', duration_seconds: 10,
        timestamp: '2026-12-18T00:00:00+00:00' },
    ],
    notifications: [
      { type: 'info', title: '[broadcast:all] one', message: 'm1', created_at: '2026-12-17T01:00:00.123456Z' },
      { type: 'warning', title: '[broadcast:dept:Engineering] two', message: 'm2', created_at: '2026-12-17T02:00:00Z' },
      { type: 'info', title: 'New Leave Request: Asha', message: 'm3', created_at: '2026-12-17T03:00:00Z' },
      { type: 'info', title: '[Broadcast:all] wrong case', message: 'm4', created_at: '2026-12-17T04:00:00Z' },
      { type: 'info', title: '[broadcast:emp:EMP001] three', message: 'm5', created_at: '2026-12-17T05:00:00Z' },
    ],
    projects: [
      { name: 'Audit', status: 'active', employee_id: 'EMP001', employee_name: 'Asha', created_at: '2026-12-01T00:00:00Z' },
      { name: 'Audit', status: 'active', employee_id: 'EMP002', employee_name: 'Rahul', created_at: '2026-12-02T00:00:00Z' },
      { name: 'Deck, v2', status: 'done', employee_id: 'EMP001', employee_name: 'Asha', created_at: '2026-12-03T00:00:00Z' },
      { name: 'Solo', status: 'failed', employee_id: 'EMP002', employee_name: 'Rahul', created_at: null },
    ],
  },
};

let backend;
let db;

before(async () => {
  backend = await startLocalBackend({ port: 0 });
});
after(async () => {
  await backend?.stop();
});
beforeEach(async () => {
  await backend.reset();
  await backend.seed(seed);
  db = newClient(backend);
});

describe('select with filters', () => {
  test('eq on text and a column list keeps the listed order', async () => {
    const { data, error } = await db.from('employees').select('name, id').eq('email', 'asha@example.com');
    assert.equal(error, null);
    assert.deepEqual(data, [{ name: 'Asha', id: 'EMP001' }]);
    assert.deepEqual(Object.keys(data[0]), ['name', 'id']);
  });

  test('select * gives every column in table order, rows in insertion order', async () => {
    const { data } = await db.from('department_settings').select('*');
    assert.deepEqual(data.map((r) => Object.keys(r)), Array(3).fill(['id', 'department_name', 'is_tracking_enabled']));
    assert.deepEqual(data.map((r) => [r.department_name, r.is_tracking_enabled]),
      [['Engineering', true], ['Sales', false], ['Ops', null]]);
  });

  test('date comparisons with lte and gte (approved leave covering a day)', async () => {
    const covering = (day) => db.from('leave_requests').select('id').eq('employee_id', 'EMP001')
      .eq('status', 'approved').lte('start_date', day).gte('end_date', day).maybeSingle();
    for (const [day, found] of [['2026-12-15', false], ['2026-12-16', true], ['2026-12-18', true], ['2026-12-19', false]]) {
      const { data, error } = await covering(day);
      assert.equal(error, null);
      assert.equal(data !== null, found, day);
    }
  });

  test('timestamps compare as instants across offsets and precisions', async () => {
    const window = await db.from('screentime_raw_logs').select('window_title')
      .eq('employee_id', 'EMP001')
      .gte('timestamp', '2026-12-17T00:00:00.000Z').lte('timestamp', '2026-12-17T23:59:59.999Z')
      .order('timestamp', { ascending: true });
    assert.deepEqual(window.data.map((r) => r.window_title), ['b', 'c']);

    const shifted = await db.from('screentime_raw_logs').select('window_title')
      .gt('timestamp', '2026-12-17T05:30:00+05:30');
    assert.deepEqual(shifted.data.map((r) => r.window_title), ['c', 'd']);
  });

  test('timestamps come back in PostgreSQL form', async () => {
    const { data } = await db.from('screentime_raw_logs').select('timestamp').order('timestamp');
    assert.deepEqual(data.map((r) => r.timestamp), [
      '2026-12-16T23:59:59.999+00:00',
      '2026-12-17T00:00:00+00:00',
      '2026-12-17T03:04:05.5+00:00',
      '2026-12-18T00:00:00+00:00',
    ]);
  });

  test('lt on dates with order desc and limit (latest earlier day)', async () => {
    const { data, error } = await db.from('attendance_records').select('date, check_out, status')
      .eq('employee_id', 'EMP001').lt('date', '2026-12-17').order('date', { ascending: false }).limit(1).maybeSingle();
    assert.equal(error, null);
    assert.deepEqual(data, { date: '2026-12-16', check_out: '12:00:00', status: 'wfh' });
  });

  test('like is a case-sensitive prefix match, combined with eq and gt', async () => {
    const all = await db.from('notifications').select('*').like('title', '[broadcast:%')
      .order('created_at', { ascending: false }).limit(30);
    assert.deepEqual(all.data.map((r) => r.message), ['m5', 'm2', 'm1']);

    const news = await db.from('notifications').select('*').eq('type', 'info').like('title', '[broadcast:%')
      .gt('created_at', '2026-12-17T01:00:00.123Z').order('created_at', { ascending: true });
    assert.deepEqual(news.data.map((r) => r.message), ['m1', 'm5']);
  });

  test('a created_at read back as the lower bound excludes that row itself', async () => {
    const first = await db.from('notifications').select('created_at').eq('message', 'm1').single();
    assert.equal(first.data.created_at, '2026-12-17T01:00:00.123456+00:00');
    const after = await db.from('notifications').select('message').like('title', '[broadcast:%')
      .gt('created_at', first.data.created_at).order('created_at', { ascending: true });
    assert.deepEqual(after.data.map((r) => r.message), ['m2', 'm5']);
  });

  test('in with a value holding a comma, and an empty list', async () => {
    const { data } = await db.from('projects').select('name, employee_name').in('name', ['Audit', 'Deck, v2']);
    assert.deepEqual(data, [
      { name: 'Audit', employee_name: 'Asha' },
      { name: 'Audit', employee_name: 'Rahul' },
      { name: 'Deck, v2', employee_name: 'Asha' },
    ]);
    const none = await db.from('projects').select('name').in('name', []);
    assert.deepEqual(none.data, []);
  });

  test('order puts nulls last ascending and first descending', async () => {
    const asc = await db.from('projects').select('name').order('created_at', { ascending: true });
    assert.deepEqual(asc.data.map((r) => r.name), ['Audit', 'Audit', 'Deck, v2', 'Solo']);
    const desc = await db.from('projects').select('name').order('created_at', { ascending: false });
    assert.deepEqual(desc.data.map((r) => r.name), ['Solo', 'Deck, v2', 'Audit', 'Audit']);
  });
});

describe('single and maybeSingle', () => {
  test('single gives the bare object, or PGRST116 for none and for several', async () => {
    const one = await db.from('employees').select('id, name, department').eq('email', 'asha@example.com').single();
    assert.equal(one.error, null);
    assert.deepEqual(one.data, { id: 'EMP001', name: 'Asha', department: 'Engineering' });

    for (const [email, count] of [['nobody@example.com', 0]]) {
      const none = await db.from('employees').select('id').eq('email', email).single();
      assert.equal(none.status, 406);
      assert.equal(none.data, null);
      assert.deepEqual(none.error, {
        code: 'PGRST116', details: `The result contains ${count} rows`, hint: null,
        message: 'JSON object requested, multiple (or no) rows returned',
      });
    }
    const several = await db.from('projects').select('id').eq('name', 'Audit').single();
    assert.equal(several.error.code, 'PGRST116');
    assert.equal(several.error.details, 'The result contains 2 rows');
  });

  test('maybeSingle gives null for none and an error for several', async () => {
    const none = await db.from('attendance_records').select('status').eq('employee_id', 'EMP009').maybeSingle();
    assert.deepEqual([none.data, none.error], [null, null]);
    const several = await db.from('attendance_records').select('status').eq('employee_id', 'EMP001').maybeSingle();
    assert.equal(several.data, null);
    assert.equal(several.error.code, 'PGRST116');
  });
});

describe('insert and update', () => {
  test('insert of one row: 201, no data; the server fills id and created_at', async () => {
    const inserted = await db.from('leave_requests').insert({
      employee_id: 'EMP001', employee_name: 'Asha', start_date: '2026-12-28', end_date: '2026-12-29',
      reason: 'Trip', status: 'pending',
    });
    assert.deepEqual([inserted.status, inserted.data, inserted.error], [201, null, null]);
    const { data } = await db.from('leave_requests').select('*').eq('reason', 'Trip').single();
    assert.equal(data.id, 3);
    assert.match(data.created_at, /^\d{4}-\d\d-\d\dT\d\d:\d\d:\d\d(\.\d{1,6})?\+00:00$/);
  });

  test('insert with select returns the rows; missing keys of an array insert are null', async () => {
    const { data, error, status } = await db.from('notifications')
      .insert([{ type: 'info', title: 'a' }, { title: 'b', message: 'x' }]).select('id, type, title, message');
    assert.equal(error, null);
    assert.equal(status, 201);
    assert.deepEqual(data, [
      { id: 6, type: 'info', title: 'a', message: null },
      { id: 7, type: null, title: 'b', message: 'x' },
    ]);
  });

  test('parallel inserts each get their own id and nothing is lost', async () => {
    const results = await Promise.all(Array.from({ length: 40 }, (_, i) =>
      newClient(backend).from('screentime_raw_logs').insert([
        { employee_id: 'EMP002', process_name: `p${i}`, window_title: 't', duration_seconds: 5 },
      ])));
    assert.ok(results.every((r) => r.status === 201 && r.error === null));
    const { data } = await db.from('screentime_raw_logs').select('id').eq('employee_id', 'EMP002');
    assert.equal(new Set(data.map((r) => r.id)).size, 40);
  });

  test('the server clock sets created_at', async () => {
    await backend.setClock('2026-12-17T18:29:59.5Z');
    await db.from('notifications').insert({ type: 'info', title: 'clocked', message: '' });
    const { data } = await db.from('notifications').select('created_at').eq('title', 'clocked').single();
    assert.equal(data.created_at, '2026-12-17T18:29:59.5+00:00');
  });

  test('insert of manual time and attendance rows with typed columns', async () => {
    const manual = await db.from('manual_time_requests').insert({
      employee_id: 'EMP001', employee_name: 'Asha', task_name: 'Call', start_time: '2026-12-17T04:30:00.000Z',
      end_time: '2026-12-17T06:00:00.000Z', duration_seconds: 5400, reason: 'offline', status: 'pending',
    });
    assert.equal(manual.error, null);
    const rows = await db.from('manual_time_requests').select('*').eq('employee_id', 'EMP001')
      .order('created_at', { ascending: false });
    assert.equal(rows.data[0].start_time, '2026-12-17T04:30:00+00:00');
    assert.equal(rows.data[0].duration_seconds, 5400);

    const bad = await db.from('attendance_records').insert({ employee_id: 'EMP001', date: '2026-13-01' });
    assert.equal(bad.status, 400);
    assert.match(bad.error.message, /invalid input syntax for type date/);
  });

  test('update by id: 204; zero matched rows is no error', async () => {
    const { data: row } = await db.from('attendance_records').select('id').eq('employee_id', 'EMP001')
      .eq('date', '2026-12-16').single();
    const updated = await db.from('attendance_records').update({ check_out: null, status: 'present' }).eq('id', row.id);
    assert.deepEqual([updated.status, updated.error], [204, null]);
    const after = await db.from('attendance_records').select('status, check_out').eq('id', row.id).single();
    assert.deepEqual(after.data, { status: 'present', check_out: null });

    const nothing = await db.from('attendance_records').update({ status: 'present' }).eq('id', 999);
    assert.deepEqual([nothing.status, nothing.error], [204, null]);
  });

  test('update with select returns the changed rows', async () => {
    const { data, error } = await db.from('projects').update({ status: 'in_review' }).eq('name', 'Audit')
      .eq('employee_id', 'EMP001').select('name, status');
    assert.equal(error, null);
    assert.deepEqual(data, [{ name: 'Audit', status: 'in_review' }]);
  });

  test('extension requests round-trip as JSON with their key order', async () => {
    const { data: task } = await db.from('projects').select('*').eq('name', 'Solo').single();
    assert.equal(task.extension_requests, null);
    const request = { reason: 'Need time', requestedDeadline: '2026-12-31T12:30:00.000Z', requestedAt: '2026-12-17T03:00:00.000Z', status: 'pending' };
    const updated = await db.from('projects').update({ extension_requests: [request] }).eq('id', task.id);
    assert.equal(updated.error, null);
    const { data: again } = await db.from('projects').select('extension_requests').eq('id', task.id).single();
    assert.deepEqual(again.extension_requests, [request]);
    assert.deepEqual(Object.keys(again.extension_requests[0]), Object.keys(request));
  });

  test('errors come back as returned values, not thrown', async () => {
    const cases = [
      [db.from('no_such_table').select('*'), 404, 'PGRST205'],
      [db.from('employees').select('id, salary'), 400, '42703'],
      [db.from('employees').select('id').eq('salary', 1), 400, '42703'],
      [db.from('employees').insert({ id: 'EMP009', salary: 1 }), 400, 'PGRST204'],
      [db.from('employees').insert({ id: 'EMP001' }), 409, '23505'],
      [db.from('projects').select('id').eq('id', 'abc'), 400, '22P02'],
      [db.from('employees').update({ name: 'x' }), 400, '21000'],
    ];
    for (const [query, status, code] of cases) {
      const { data, error, status: got } = await query;
      assert.equal(data, null);
      assert.equal(got, status, code);
      assert.equal(error.code, code);
      assert.equal(typeof error.message, 'string');
    }
  });
});
