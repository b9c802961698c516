// Driven by bench/host-push: 256 MiB from a loopback server into the page's DesktopTcpTransport,
// while a second connection gets a short stamped line every 200 ms; and the processes' memory at rest.
import { spawn } from 'node:child_process';
import { createServer, type Socket } from 'node:net';
import { resolve } from 'node:path';
import { Desktop } from '../tests/e2e/support/desktop';
import { pageScript } from '../tests/e2e/support/page-script';
import type { LinkState } from '../tests/e2e/support/tcp-probe';
import { childOf, memory, proportional } from './support/processes';

const TOTAL = 256 * 1024 * 1024;
const PERIOD = 251; // the probe's pattern: byte i is i % 251
const CHUNK = Buffer.from(Array.from({ length: PERIOD * 4096 }, (_, i) => i % PERIOD));
const MiB = 1024 * 1024;
const LIMIT_MS = 170_000;
const TICK_MS = 200;

/** Writes TOTAL pattern bytes as fast as the peer takes them, then ends. */
async function flood(socket: Socket): Promise<void> {
  socket.on('error', () => {});
  let sent = 0;
  while (sent < TOTAL) {
    const part = CHUNK.subarray(0, Math.min(CHUNK.length, TOTAL - sent));
    sent += part.length;
    if (!socket.write(part)) await new Promise((done) => socket.once('drain', done));
  }
  socket.end();
}

async function socatSeconds(port: number): Promise<number> {
  const start = performance.now();
  await new Promise<void>((done, fail) => {
    const child = spawn('socat', ['-u', `TCP:127.0.0.1:${port}`, '/dev/null'], { stdio: 'ignore' });
    child.on('exit', (code) => (code === 0 ? done() : fail(new Error(`socat ended with ${code}`))));
  });
  return (performance.now() - start) / 1000;
}

/** Sends "t=<ms since the epoch>\n" every TICK_MS until stopped. */
function ticker(socket: Socket): void {
  socket.on('error', () => {});
  const timer = setInterval(() => socket.write(`t=${Date.now()}\n`), TICK_MS);
  socket.on('close', () => clearInterval(timer));
}

function percentile(sorted: number[], p: number): number {
  return sorted[Math.min(sorted.length - 1, Math.floor(p * sorted.length))];
}

const server = createServer((socket) => void flood(socket));
await new Promise<void>((done) => server.listen(0, '127.0.0.1', done));
const port = (server.address() as { port: number }).port;
const tickServer = createServer(ticker);
await new Promise<void>((done) => tickServer.listen(0, '127.0.0.1', done));
const tickPort = (tickServer.address() as { port: number }).port;
const timer = setTimeout(() => {
  console.error('host-push: gave up after the time limit');
  process.exit(1);
}, LIMIT_MS);

const socat = await socatSeconds(port);
const probe = await pageScript(resolve('tests/e2e/support/tcp-probe.ts'));
const app = await Desktop.start();
try {
  await app.run(`${probe}; return true;`);
  // Left alone for a while after start-up, as a player's idle window is.
  await new Promise((r) => setTimeout(r, 5000));
  const host = app.pid();
  const processes = [host, childOf(host, 'WebKitWebProcess'), childOf(host, 'WebKitNetworkProcess')];
  const [atRest, webAtRest, networkAtRest] = processes.map((pid) => memory(pid, 'VmRSS'));
  const shareAtRest = processes.reduce((sum, pid) => sum + proportional(pid), 0);
  const other = await app.run<number>('return window.__qmTcpProbe.connect("127.0.0.1", arguments[0], false, false, true)', tickPort);
  await new Promise((r) => setTimeout(r, 2 * TICK_MS));
  const floodStart = Date.now();
  const link = await app.run<number>('return window.__qmTcpProbe.connect("127.0.0.1", arguments[0], false, false)', port);
  let state: LinkState;
  for (;;) {
    state = await app.run<LinkState>('return window.__qmTcpProbe.state(arguments[0])', link);
    if (state.ms !== null) break;
    await new Promise((r) => setTimeout(r, 250));
  }
  const floodEnd = Date.now();
  const peak = memory(host, 'VmHWM');
  const ticks = (await app.run<LinkState>('return window.__qmTcpProbe.state(arguments[0])', other)).arrivals;
  const latencies = ticks
    .flatMap(([at, text]) => [...text.matchAll(/t=(\d+)/g)].map((m) => [Number(m[1]), at - Number(m[1])]))
    .filter(([sent]) => sent >= floodStart && sent <= floodEnd)
    .map(([, ms]) => ms)
    .sort((a, b) => a - b);
  if (latencies.length < 5) throw new Error(`only ${latencies.length} lines of the other tab arrived during the flood`);
  if (state.bytes !== TOTAL || !state.inOrder || state.events.join(' ') !== 'open data close') {
    throw new Error(`delivery went wrong: ${state.bytes} bytes, in order: ${state.inOrder}, events: ${state.events.join(' ')}`);
  }
  const push = TOTAL / MiB / (state.ms / 1000);
  const direct = TOTAL / MiB / socat;
  console.log(`push: ${push.toFixed(1)} MiB/s`);
  console.log(`host rss: ${(peak / 1e6).toFixed(1)} MB`);
  console.log(`host rss at rest: ${(atRest / 1e6).toFixed(1)} MB`);
  console.log(`web rss at rest: ${(webAtRest / 1e6).toFixed(1)} MB`);
  console.log(`network rss at rest: ${(networkAtRest / 1e6).toFixed(1)} MB`);
  console.log(`app total rss at rest: ${((atRest + webAtRest + networkAtRest) / 1e6).toFixed(1)} MB`);
  console.log(`app total pss at rest: ${(shareAtRest / 1e6).toFixed(1)} MB`);
  console.log(
    `other tab latency: median ${percentile(latencies, 0.5).toFixed(0)} ms, max ${latencies[latencies.length - 1].toFixed(0)} ms`,
  );
  console.log(`ratio to socat: ${(push / direct).toFixed(3)}`);
} finally {
  clearTimeout(timer);
  await app.stop();
  server.close();
  tickServer.close();
}
