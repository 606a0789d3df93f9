// Sends exact request bytes over a plain TCP connection and reads one HTTP/1.1 response.
import net from 'node:net';

export function rawRequest(baseUrl, bytes) {
  const { hostname, port } = new URL(baseUrl);
  return new Promise((resolve, reject) => {
    const socket = net.connect(Number(port), hostname);
    let received = Buffer.alloc(0);
    const finish = (result) => {
      socket.destroy();
      resolve(result);
    };
    socket.on('connect', () => socket.write(bytes));
    socket.on('data', (chunk) => {
      received = Buffer.concat([received, chunk]);
      const end = received.indexOf('\r\n\r\n');
      if (end < 0) return;
      const head = received.subarray(0, end).toString('latin1');
      const [statusLine, ...lines] = head.split('\r\n');
      const status = Number(statusLine.split(' ')[1]);
      if (status === 100) {
        received = received.subarray(end + 4);
        return;
      }
      const headers = {};
      for (const line of lines) {
        const colon = line.indexOf(':');
        headers[line.slice(0, colon).toLowerCase()] = line.slice(colon + 1).trim();
      }
      const length = Number(headers['content-length'] ?? 0);
      const body = received.subarray(end + 4);
      if (body.length >= length) finish({ status, statusLine, headers, body: body.subarray(0, length).toString('utf8') });
    });
    socket.on('end', () => finish({ status: null, closed: true, received: received.toString('latin1') }));
    socket.on('error', (error) => (error.code === 'ECONNRESET' ? finish({ status: null, closed: true, reset: true }) : reject(error)));
  });
}
