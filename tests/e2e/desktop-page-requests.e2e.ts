// What the page may reach itself in the desktop app: its own scheme and WebSocket game
// connections, nothing else; a web server on loopback never hears from it.
import { createServer, type Server } from 'node:http';
import { afterEach, describe, expect, it } from 'vitest';
import { WebSocketServer } from 'ws';
import { Desktop } from './support/desktop';

let app: Desktop | null = null;
let server: Server | null = null;

afterEach(async () => {
  await app?.stop();
  await new Promise((done) => server?.close(done) ?? done(undefined));
  app = null;
  server = null;
});

// Each way a page sends a request, and what became of it: answered, or refused before it left.
const ATTEMPTS = `
  const done = arguments[arguments.length - 1];
  const base = arguments[0];
  const settled = (promise) => promise.then(() => 'answered', () => 'refused');
  const xhr = () => new Promise((end) => {
    const request = new XMLHttpRequest();
    request.open('POST', base + '/xhr');
    request.onload = () => end('answered');
    request.onerror = () => end('refused');
    request.send('secret');
  });
  const events = () => new Promise((end) => {
    const source = new EventSource(base + '/events');
    source.onopen = () => { source.close(); end('answered'); };
    source.onerror = () => { source.close(); end('refused'); };
  });
  navigator.sendBeacon(base + '/beacon', 'secret');
  Promise.all([
    settled(fetch(base + '/fetch')),
    settled(fetch(base + '/post', { method: 'POST', mode: 'no-cors', body: 'secret' })),
    xhr(),
    events(),
  ]).then((outcomes) => {
    // Opened last: its arrival at the server says the others had their chance to arrive first.
    const socket = new WebSocket(base.replace('http:', 'ws:') + '/socket');
    socket.onopen = () => { socket.close(); done({ outcomes, socket: 'open' }); };
    socket.onerror = () => done({ outcomes, socket: 'refused' });
  });
`;

describe('the page in the desktop app', () => {
  it('reaches no loopback web server by fetch, beacon, XHR or EventSource, yet opens a WebSocket', async () => {
    const requests: string[] = [];
    server = createServer((request, response) => {
      requests.push(`${request.method} ${request.url}`);
      response.setHeader('Access-Control-Allow-Origin', '*');
      response.end('reached');
    });
    const sockets = new WebSocketServer({ server });
    const upgraded = new Promise<string>((done) => sockets.on('connection', (_socket, request) => done(request.url ?? '')));
    await new Promise<void>((done) => server!.listen(0, '127.0.0.1', done));
    const { port } = server.address() as { port: number };

    app = await Desktop.start();
    const result = await app.runAsync<{ outcomes: string[]; socket: string }>(ATTEMPTS, `http://127.0.0.1:${port}`);
    expect(await upgraded).toBe('/socket');
    expect(result).toEqual({ outcomes: ['refused', 'refused', 'refused', 'refused'], socket: 'open' });
    expect(requests).toEqual([]);
  });
});
