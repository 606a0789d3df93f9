// The demo data that ./scripts/run loads: it loads, and its documented account works as the page uses it.
import { after, before, test } from 'node:test';
import assert from 'node:assert/strict';
import { demoSeedPath, startLocalBackend } from '../support/local-backend.mjs';
import { newClient } from './client-helpers.mjs';

let backend;
before(async () => {
  backend = await startLocalBackend({ port: 0, seed: demoSeedPath });
});
after(async () => {
  await backend?.stop();
});

test('the demo account signs in and finds its tracked employee row and its tasks', async () => {
  const db = newClient(backend);
  const { data, error } = await db.auth.signInWithPassword({ email: 'asha@tavrin.example', password: 'tavrin-demo-1' });
  assert.equal(error, null);
  const employee = await db.from('employees').select('id, name, department').eq('email', data.user.email).single();
  assert.deepEqual(employee.data, { id: 'EMP001', name: 'Asha Verma', department: 'Engineering' });
  const dept = await db.from('department_settings').select('is_tracking_enabled').eq('department_name', 'Engineering').maybeSingle();
  assert.equal(dept.data.is_tracking_enabled, true);
  const tasks = await db.from('projects').select('*').eq('employee_id', 'EMP001');
  assert.ok(tasks.data.length >= 3);
  const docs = await db.from('employee_documents').select('*').eq('employee_id', 'EMP001').order('created_at', { ascending: false });
  assert.ok(docs.data.length >= 1);
  const classes = await db.from('app_classifications').select('process_name,category');
  assert.ok(classes.data.length >= 1);
});
