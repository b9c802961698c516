import { afterEach, describe, expect, it } from 'vitest';
import { WebSocket as NodeWebSocket, WebSocketServer } from 'ws';
import { UNREACHABLE, WebSocketTransport, type SocketFactory } from './websocket-transport';
import type { TransportHandlers } from './transport';

// Node's WebSocket client in place of the browser's. A browser reports a failed socket's
// error through onerror alone; ws also raises it as an event that must have a listener.
const nodeSocket: SocketFactory = (url, protocol) => {
  const socket = new NodeWebSocket(url, protocol);
  socket.on('error', () => {});
  return socket as unknown as WebSocket;
};

let servers: WebSocketServer[] = [];

afterEach(async () => {
  await Promise.all(servers.map((s) => new Promise((done) => s.close(done))));
  servers = [];
});

async function serve(options: ConstructorParameters<typeof WebSocketServer>[0]): Promise<{ server: WebSocketServer; url: string }> {
  const server = new WebSocketServer({ host: '127.0.0.1', port: 0, ...options });
  servers.push(server);
  await new Promise((done) => server.once('listening', done));
  const { port } = server.address() as { port: number };
  return { server, url: `ws://127.0.0.1:${port}/ws` };
}

function recorder() {
  const seen: unknown[][] = [];
  let closed!: () => void;
  const ended = new Promise<void>((done) => (closed = done));
  const handlers: TransportHandlers = {
    open: () => seen.push(['open']),
    data: (bytes) => seen.push(['data', Array.from(bytes)]),
    close: (reason) => {
      seen.push(reason === undefined ? ['close'] : ['close', reason]);
      closed();
    },
  };
  return { seen, handlers, ended };
}

describe('WebSocketTransport', () => {
  it('asks for "binary" and delivers binary frames as bytes and text frames as their UTF-8', async () => {
    const protocols: string[][] = [];
    const { server, url } = await serve({ handleProtocols: (offered) => (protocols.push([...offered]), 'binary') });
    server.on('connection', (socket) => {
      socket.send(Buffer.from([1, 2, 255]));
      socket.send('hi é');
      socket.on('message', (data) => {
        socket.send(data, { binary: true });
        socket.close();
      });
    });
    const events = recorder();
    const transport = new WebSocketTransport(url, nodeSocket);
    transport.send(Uint8Array.of(0)); // before it opens: dropped
    transport.connect({ ...events.handlers, open: () => (events.handlers.open(), transport.send(Uint8Array.of(9, 8))) });
    await events.ended;
    expect(protocols).toEqual([['binary']]);
    expect(events.seen).toEqual([['open'], ['data', [1, 2, 255]], ['data', [104, 105, 32, 195, 169]], ['data', [9, 8]], ['close']]);
  });

  it('a refused upgrade reports "could not reach the server" once', async () => {
    const { url } = await serve({ verifyClient: () => false });
    const events = recorder();
    new WebSocketTransport(url, nodeSocket).connect(events.handlers);
    await events.ended;
    await new Promise((r) => setTimeout(r, 50));
    expect(events.seen).toEqual([['close', UNREACHABLE]]);
  });

  it('an address the socket cannot take ends with its error text', () => {
    const events = recorder();
    new WebSocketTransport('not an address', nodeSocket).connect(events.handlers);
    expect(events.seen).toEqual([['close', expect.stringMatching(/invalid url/i)]]);
  });

  it('after the page closes it, nothing more is reported', async () => {
    const { server, url } = await serve({});
    let peer!: () => void;
    const connected = new Promise<void>((done) => (peer = done));
    server.on('connection', (socket) => {
      peer();
      socket.send(Buffer.from([1]));
    });
    const events = recorder();
    const transport = new WebSocketTransport(url, nodeSocket);
    transport.connect(events.handlers);
    await connected;
    transport.close();
    await new Promise((r) => setTimeout(r, 100));
    expect(events.seen.filter(([kind]) => kind !== 'open')).toEqual([]);
  });
});
