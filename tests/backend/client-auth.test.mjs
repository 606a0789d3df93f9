// Sign-in, session, refresh and sign-out through the real client library, and the key checks.
import { after, before, beforeEach, describe, test } from 'node:test';
import assert from 'node:assert/strict';
import { startLocalBackend } from '../support/local-backend.mjs';
import { newClient, restHeaders } from './client-helpers.mjs';

const seed = {
  users: [{ email: 'Asha@Example.com', password: 'asha-password-1', id: '11111111-2222-4333-8444-555555555555' }],
  tables: { employees: [{ id: 'EMP001', name: 'Asha', email: 'asha@example.com' }] },
};

function claimsOf(token) {
  return JSON.parse(Buffer.from(token.split('.')[1], 'base64url').toString());
}

let backend;
before(async () => {
  backend = await startLocalBackend({ port: 0 });
});
after(async () => {
  await backend?.stop();
});
beforeEach(async () => {
  await backend.reset();
  await backend.seed(seed);
});

describe('password sign-in', () => {
  test('gives a session with an HS256 token for the user', async () => {
    const db = newClient(backend);
    const before = Math.floor(Date.now() / 1000);
    const { data, error } = await db.auth.signInWithPassword({ email: 'asha@example.com', password: 'asha-password-1' });
    assert.equal(error, null);
    assert.equal(data.user.id, '11111111-2222-4333-8444-555555555555');
    assert.equal(data.user.email, 'asha@example.com');
    const session = data.session;
    assert.equal(session.token_type, 'bearer');
    assert.ok(session.expires_in >= 3600);
    assert.ok(session.expires_at >= before + 3600);
    assert.ok(session.refresh_token.length >= 20);
    const header = JSON.parse(Buffer.from(session.access_token.split('.')[0], 'base64url').toString());
    assert.equal(header.alg, 'HS256');
    const claims = claimsOf(session.access_token);
    assert.equal(claims.sub, data.user.id);
    assert.equal(claims.email, 'asha@example.com');
    assert.equal(claims.role, 'authenticated');
    assert.equal(claims.exp, session.expires_at);

    const current = await db.auth.getSession();
    assert.equal(current.data.session.user.id, data.user.id);
    const user = await db.auth.getUser();
    assert.equal(user.data.user.email, 'asha@example.com');
  });

  test('the session token reads the tables', async () => {
    const db = newClient(backend);
    await db.auth.signInWithPassword({ email: 'asha@example.com', password: 'asha-password-1' });
    const { data, error } = await db.from('employees').select('id').eq('email', 'asha@example.com').single();
    assert.equal(error, null);
    assert.equal(data.id, 'EMP001');
    const [logged] = await backend.requests({ table: 'employees' });
    assert.equal(logged.caller, 'user');
    assert.equal(logged.user_id, '11111111-2222-4333-8444-555555555555');
  });

  test('a wrong password or an unknown e-mail gives the same refusal', async () => {
    for (const [email, password] of [['asha@example.com', 'wrong'], ['nobody@example.com', 'asha-password-1'], ['asha@example.com', '']]) {
      const { data, error } = await newClient(backend).auth.signInWithPassword({ email, password });
      assert.equal(data.session, null);
      assert.equal(error.status, 400);
      assert.equal(error.message, 'Invalid login credentials', `${email} / ${password}`);
      assert.equal(error.code, 'invalid_credentials');
    }
    const res = await fetch(`${backend.url}/auth/v1/token?grant_type=password`, {
      method: 'POST', headers: restHeaders(backend, { 'Content-Type': 'application/json' }),
      body: JSON.stringify({ email: 'asha@example.com', password: 'wrong' }),
    });
    assert.equal(res.status, 400);
    assert.deepEqual(await res.json(), { code: 'invalid_credentials', msg: 'Invalid login credentials' });
  });

  test('the request log masks the password', async () => {
    await newClient(backend).auth.signInWithPassword({ email: 'asha@example.com', password: 'asha-password-1' });
    const [entry] = await backend.requests({ path: '/auth/v1/token' });
    assert.equal(JSON.parse(entry.body).password, '[redacted]');
    assert.ok(!JSON.stringify(entry).includes('asha-password-1'));
  });
});

describe('refresh and sign-out', () => {
  test('refresh rotates the refresh token; the old one is used up', async () => {
    const db = newClient(backend);
    const { data } = await db.auth.signInWithPassword({ email: 'asha@example.com', password: 'asha-password-1' });
    const refreshed = await db.auth.refreshSession();
    assert.equal(refreshed.error, null);
    assert.notEqual(refreshed.data.session.refresh_token, data.session.refresh_token);
    assert.equal(claimsOf(refreshed.data.session.access_token).session_id, claimsOf(data.session.access_token).session_id);

    const reuse = await fetch(`${backend.url}/auth/v1/token?grant_type=refresh_token`, {
      method: 'POST', headers: restHeaders(backend, { 'Content-Type': 'application/json' }),
      body: JSON.stringify({ refresh_token: data.session.refresh_token }),
    });
    assert.equal(reuse.status, 400);
    assert.equal((await reuse.json()).code, 'refresh_token_already_used');
  });

  test('sign-out revokes the refresh tokens and ends the session', async () => {
    const db = newClient(backend);
    const { data } = await db.auth.signInWithPassword({ email: 'asha@example.com', password: 'asha-password-1' });
    const { error } = await db.auth.signOut();
    assert.equal(error, null);
    const [logout] = await backend.requests({ path: '/auth/v1/logout' });
    assert.equal(logout.status, 204);
    assert.equal((await db.auth.getSession()).data.session, null);

    const refresh = await fetch(`${backend.url}/auth/v1/token?grant_type=refresh_token`, {
      method: 'POST', headers: restHeaders(backend, { 'Content-Type': 'application/json' }),
      body: JSON.stringify({ refresh_token: data.session.refresh_token }),
    });
    assert.equal(refresh.status, 400);
    const user = await fetch(`${backend.url}/auth/v1/user`, {
      headers: { apikey: backend.anonKey, Authorization: `Bearer ${data.session.access_token}` },
    });
    assert.equal(user.status, 403);
    assert.equal((await user.json()).code, 'session_not_found');
  });

  test('a local sign-out leaves the other sessions of the user alive', async () => {
    const first = newClient(backend);
    const second = newClient(backend);
    await first.auth.signInWithPassword({ email: 'asha@example.com', password: 'asha-password-1' });
    await second.auth.signInWithPassword({ email: 'asha@example.com', password: 'asha-password-1' });
    await first.auth.signOut({ scope: 'local' });
    const still = await second.auth.refreshSession();
    assert.equal(still.error, null);
  });
});

describe('keys', () => {
  const url = (b) => `${b.url}/rest/v1/employees?select=id`;
  test('table requests need the anonymous key and a valid bearer token', async () => {
    const forged = (() => {
      const parts = backend.anonKey.split('.');
      const claims = { ...claimsOf(backend.anonKey), role: 'authenticated', sub: 'x' };
      return [parts[0], Buffer.from(JSON.stringify(claims)).toString('base64url'), parts[2]].join('.');
    })();
    const cases = [
      [{}, 401],
      [{ apikey: 'wrong' }, 401],
      [{ apikey: backend.anonKey }, 401],
      [{ apikey: backend.anonKey, Authorization: 'Bearer not-a-token' }, 401],
      [{ apikey: backend.anonKey, Authorization: `Bearer ${forged}` }, 401],
      [{ apikey: backend.anonKey, Authorization: backend.anonKey }, 401],
      [restHeaders(backend), 200],
    ];
    for (const [headers, status] of cases) {
      const res = await fetch(url(backend), { headers });
      assert.equal(res.status, status, JSON.stringify(headers));
      const body = await res.json();
      if (status === 401) assert.equal(typeof body.message, 'string');
    }
  });

  test('a token signed with another secret is refused', async () => {
    const other = await startLocalBackend({ port: 0, jwtSecret: 'another-secret-of-at-least-thirty-two-chars' });
    try {
      await other.seed(seed);
      const { data } = await newClient(other).auth.signInWithPassword({ email: 'asha@example.com', password: 'asha-password-1' });
      const res = await fetch(url(backend), {
        headers: { apikey: backend.anonKey, Authorization: `Bearer ${data.session.access_token}` },
      });
      assert.equal(res.status, 401);
    } finally {
      await other.stop();
    }
  });
});
