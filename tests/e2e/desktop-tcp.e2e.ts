import { afterAll, afterEach, beforeAll, describe, expect, it } from 'vitest';
import { createServer, type Server, type Socket } from 'node:net';
import { resolve } from 'node:path';
import { Desktop } from './support/desktop';
import { pageScript } from './support/page-script';
import type { LinkState } from './support/tcp-probe';

let probeScript: string;
let app: Desktop | null = null;
const servers: Server[] = [];

beforeAll(async () => {
  probeScript = await pageScript(resolve('tests/e2e/support/tcp-probe.ts'));
});

afterEach(async () => {
  await app?.stop();
  app = null;
});

afterAll(() => {
  for (const server of servers) server.close();
});

/** A game server on loopback: `serve` runs for each connection; it ends with the test file. */
async function gameServer(serve: (socket: Socket) => void): Promise<number> {
  const server = createServer(serve);
  servers.push(server);
  await new Promise<void>((done) => server.listen(0, '127.0.0.1', done));
  return (server.address() as { port: number }).port;
}

async function startWithProbe(): Promise<Desktop> {
  const desktop = await Desktop.start();
  await desktop.run(`${probeScript}; return true;`);
  return desktop;
}

const connect = (port: number, keep = true) =>
  app!.run<number>('return window.__qmTcpProbe.connect("127.0.0.1", arguments[0], false, arguments[1])', port, keep);
const state = (link: number) => app!.run<LinkState>('return window.__qmTcpProbe.state(arguments[0])', link);
const until = (what: string, link: number, test: (s: LinkState) => boolean) =>
  app!.waitForScript<LinkState>(what, `const s = window.__qmTcpProbe.state(${link}); return (${test.toString()})(s) && s;`);

const bytesOf = (text: string) => [...Buffer.from(text, 'latin1')];

describe('game connections through the desktop host', () => {
  it('opens, sends, receives in order and closes from the page', async () => {
    const big = Buffer.alloc(40000, 0).map((_, i) => i % 251);
    let serverSaw = Buffer.alloc(0);
    let ended!: () => void;
    const serverEnded = new Promise<void>((done) => (ended = done));
    const port = await gameServer((socket) => {
      socket.write('Welcome!\r\n');
      socket.on('data', (chunk) => {
        serverSaw = Buffer.concat([serverSaw, chunk]);
        if (serverSaw.includes('look\r\n') && serverSaw.length === 'look\r\n'.length) socket.write(big);
      });
      socket.on('end', () => ended());
    });
    app = await startWithProbe();
    const link = await connect(port);
    // Sent before the host's id is known: queued, then written in order.
    await app.run('window.__qmTcpProbe.send(arguments[0], arguments[1])', link, bytesOf('look\r\n'));
    const got = await until('all bytes', link, (s) => s.received.length >= 10 + 40000);
    expect(got.events).toEqual(['open', 'data']);
    expect(Buffer.from(got.received)).toEqual(Buffer.concat([Buffer.from('Welcome!\r\n'), big]));

    await app.run('window.__qmTcpProbe.close(arguments[0])', link);
    await serverEnded;
    expect(serverSaw.toString('latin1')).toBe('look\r\n');
    expect((await state(link)).events).toEqual(['open', 'data']);
  });

  it('reports the server ending the link, and a refused connection alone', async () => {
    const port = await gameServer((socket) => socket.end('bye\r\n'));
    const refusedPort = await gameServer(() => {});
    await new Promise<void>((done) => servers.pop()!.close(() => done()));
    app = await startWithProbe();
    const ended = await until('the end', await connect(port), (s) => s.events.at(-1) === 'close');
    expect(ended.events).toEqual(['open', 'data', 'close']);
    expect(Buffer.from(ended.received).toString()).toBe('bye\r\n');
    const failed = await until('the refusal', await connect(refusedPort), (s) => s.events.length > 0);
    expect(failed.events).toEqual(['close:the server refused the connection']);
  });

  it('drops an old page’s links quietly on reload, and connects again after it', async () => {
    const sockets: Socket[] = [];
    const port = await gameServer((socket) => {
      sockets.push(socket);
      socket.write('hello\r\n');
      socket.on('error', () => {});
    });
    app = await startWithProbe();
    await until('the first link', await connect(port), (s) => s.received.length > 0);
    await app.run('location.reload(); return true;');
    await app.waitForScript('the reloaded page', 'return document.readyState === "complete" && !window.__qmTcpProbe');
    sockets[0].write('to the old page\r\n');
    await app.run(`${probeScript}; return true;`);
    const link = await connect(port);
    await until('the second link', link, (s) => s.received.length > 0);
    sockets[0].write('still to the old page\r\n');
    await new Promise((r) => setTimeout(r, 200));
    const fresh = await state(link);
    expect(fresh.events).toEqual(['open', 'data']);
    expect(Buffer.from(fresh.received).toString()).toBe('hello\r\n');
    expect(sockets).toHaveLength(2);
  });
});
