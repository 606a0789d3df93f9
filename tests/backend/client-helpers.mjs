// Shared set-up for the suites that drive the local backend with the real client library.

// The client library requires a WebSocket global even when realtime is unused (Node 20 has none).
globalThis.WebSocket ??= class WebSocketStub {
  constructor() {
    throw new Error('realtime is not used in these tests');
  }
};

const { createClient } = await import('@supabase/supabase-js');

export function newClient(backend) {
  return createClient(backend.url, backend.anonKey, {
    auth: { persistSession: false, autoRefreshToken: false },
  });
}

export function restHeaders(backend, extra = {}) {
  return { apikey: backend.anonKey, Authorization: `Bearer ${backend.anonKey}`, ...extra };
}
