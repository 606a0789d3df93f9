// Starts the local backend for a test and drives its control interface.
//
//   const backend = await startLocalBackend({ port: 0, seed });
//   backend.url, backend.anonKey, backend.controlUrl
//   await backend.reset(); await backend.seed(data); await backend.requests({ table: 'projects' });
//   await backend.fault({ method: 'POST', table: 'screentime_raw_logs', status: 500, count: 2 });
//   await backend.rows('attendance_records', { employee_id: 'eq.EMP1' });
//   await backend.setClock('2026-12-17T03:04:05Z'); await backend.stop();
//
// The program is <build dir>/local-backend/local-backend; the build dir comes from
// TAVRIN_BUILD_DIR (set by CTest) or defaults to build/ at the repository root.

import { spawn } from 'node:child_process';
import { existsSync } from 'node:fs';
import path from 'node:path';
import { fileURLToPath } from 'node:url';

const repoRoot = path.resolve(path.dirname(fileURLToPath(import.meta.url)), '..', '..');

export function localBackendBinary() {
  if (process.env.TAVRIN_LOCAL_BACKEND_BIN) return process.env.TAVRIN_LOCAL_BACKEND_BIN;
  const buildDir = process.env.TAVRIN_BUILD_DIR || path.join(repoRoot, 'build');
  return path.join(buildDir, 'local-backend', 'local-backend');
}

export const demoSeedPath = path.join(repoRoot, 'local-backend', 'seed', 'demo.json');

// Every request of this helper goes on a connection of its own. The backend's servers close a
// kept-alive connection after 5 s idle; fetch drops its idle connections on a timer, and no timer
// runs while a test blocks its event loop (a synchronous screenshot or xdotool call on a loaded
// machine), so a reused connection could already be closed at the other end.
const ownConnection = { Connection: 'close' };

async function control(controlUrl, method, route, body) {
  const res = await fetch(controlUrl + route, {
    method,
    headers: body === undefined ? ownConnection : { ...ownConnection, 'Content-Type': 'application/json' },
    body: body === undefined ? undefined : JSON.stringify(body),
  });
  const text = await res.text();
  const data = text ? JSON.parse(text) : null;
  if (!res.ok) throw new Error(`local-backend control ${method} ${route}: ${res.status} ${text}`);
  return data;
}

/**
 * @param {object} [options]
 * @param {number} [options.port] 0 (default) picks a free port; 54321 is the agent's default.
 * @param {object|string} [options.seed] seed data, or the path of a seed file.
 * @param {string} [options.db] database file; ':memory:' by default.
 * @param {string} [options.anonKey] @param {string} [options.jwtSecret] override the defaults.
 * @param {boolean} [options.verbose] print one line per request.
 */
export async function startLocalBackend(options = {}) {
  const { port = 0, seed, db = ':memory:', anonKey, jwtSecret, verbose = false } = options;
  const binary = localBackendBinary();
  if (!existsSync(binary)) throw new Error(`local-backend is not built: ${binary}`);
  const args = ['serve', '--port', String(port), '--db', db, '--control-port', '0'];
  if (typeof seed === 'string') args.push('--seed', seed);
  if (anonKey) args.push('--anon-key', anonKey);
  if (verbose) args.push('--verbose');
  const env = { ...process.env };
  if (jwtSecret) env.TAVRIN_BACKEND_JWT_SECRET = jwtSecret;

  const child = spawn(binary, args, { env, stdio: ['ignore', 'pipe', 'pipe'] });
  let output = '';
  const ready = new Promise((resolve, reject) => {
    // Generous: seeding hashes every password with a slow hash, and CI machines may be busy.
    const timer = setTimeout(() => {
      child.kill('SIGKILL');
      reject(new Error(`local-backend did not start within 60 s:\n${output}`));
    }, 60000);
    const onData = (chunk) => {
      output += chunk;
      const api = output.match(/listening on (http:\/\/127\.0\.0\.1:\d+)/);
      const ctl = output.match(/control interface on (http:\/\/127\.0\.0\.1:\d+)/);
      if (api && ctl) {
        clearTimeout(timer);
        resolve({ url: api[1], controlUrl: ctl[1] });
      }
    };
    child.stdout.on('data', onData);
    child.stderr.on('data', (chunk) => { output += chunk; });
    child.on('exit', (code) => {
      clearTimeout(timer);
      reject(new Error(`local-backend exited with ${code}:\n${output}`));
    });
  });
  const { url, controlUrl } = await ready;
  child.stdout.on('data', (chunk) => { if (verbose) process.stdout.write(chunk); });
  const exited = new Promise((resolve) => child.once('exit', resolve));

  const health = await control(controlUrl, 'GET', '/health');
  const backend = {
    url,
    anonKey: health.anon_key,
    controlUrl,
    process: child,
    reset: () => control(controlUrl, 'POST', '/reset'),
    seed: (data) => control(controlUrl, 'POST', '/seed', data),
    requests: (filter = {}) =>
      control(controlUrl, 'GET', '/requests?' + new URLSearchParams(filter).toString()),
    clearRequests: () => control(controlUrl, 'DELETE', '/requests'),
    fault: (spec) => control(controlUrl, 'POST', '/faults', spec),
    clearFaults: () => control(controlUrl, 'DELETE', '/faults'),
    // Reads rows through the REST interface with the anonymous key, as any client would.
    async rows(table, query = {}) {
      const params = new URLSearchParams({ select: '*', ...query });
      const res = await fetch(`${url}/rest/v1/${table}?${params}`, {
        headers: { ...ownConnection, apikey: health.anon_key, Authorization: `Bearer ${health.anon_key}` },
      });
      if (res.status !== 200) throw new Error(`reading ${table}: ${res.status} ${await res.text()}`);
      return res.json();
    },
    setClock: (iso, { frozen = true } = {}) =>
      control(controlUrl, 'POST', '/clock', { now: iso ?? null, frozen }),
    async stop() {
      if (child.exitCode === null && child.signalCode === null) {
        child.kill('SIGTERM');
        await exited;
      }
    },
  };
  if (seed && typeof seed === 'object') await backend.seed(seed);
  return backend;
}
