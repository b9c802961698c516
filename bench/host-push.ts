// Driven by bench/host-push: 256 MiB from a loopback server into the page's DesktopTcpTransport.
import { spawn } from 'node:child_process';
import { readdirSync, readFileSync } from 'node:fs';
import { createServer, type Socket } from 'node:net';
import { resolve } from 'node:path';
import { APP, Desktop } from '../tests/e2e/support/desktop';
import { pageScript } from '../tests/e2e/support/page-script';
import type { LinkState } from '../tests/e2e/support/tcp-probe';

const TOTAL = 256 * 1024 * 1024;
const PERIOD = 251; // the probe's pattern: byte i is i % 251
const CHUNK = Buffer.from(Array.from({ length: PERIOD * 4096 }, (_, i) => i % PERIOD));
const MiB = 1024 * 1024;
const LIMIT_MS = 170_000;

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

/** A memory figure of the app's own process (not the web view's), in bytes: VmRSS now, VmHWM the peak. */
function hostMemory(field: 'VmRSS' | 'VmHWM'): number {
  for (const pid of readdirSync('/proc').filter((name) => /^\d+$/.test(name))) {
    try {
      const argv = readFileSync(`/proc/${pid}/cmdline`, 'utf8').split('\0');
      if (argv[0] !== APP) continue;
      const value = new RegExp(`${field}:\\s+(\\d+) kB`).exec(readFileSync(`/proc/${pid}/status`, 'utf8'));
      if (value) return Number(value[1]) * 1024;
    } catch {
      // the process ended meanwhile
    }
  }
  throw new Error('the app process was not found');
}

const server = createServer((socket) => void flood(socket));
await new Promise<void>((done) => server.listen(0, '127.0.0.1', done));
const port = (server.address() as { port: number }).port;
const timer = setTimeout(() => {
  console.error('host-push: gave up after the time limit');
  process.exit(1);
}, LIMIT_MS);

const socat = await socatSeconds(port);
const probe = await pageScript(resolve('tests/e2e/support/tcp-probe.ts'));
const app = await Desktop.start();
try {
  await app.run(`${probe}; return true;`);
  const atRest = hostMemory('VmRSS');
  const link = await app.run<number>('return window.__qmTcpProbe.connect("127.0.0.1", arguments[0], false, false)', port);
  let state: LinkState;
  for (;;) {
    state = await app.run<LinkState>('return window.__qmTcpProbe.state(arguments[0])', link);
    if (state.ms !== null) break;
    await new Promise((r) => setTimeout(r, 250));
  }
  const peak = hostMemory('VmHWM');
  if (state.bytes !== TOTAL || !state.inOrder || state.events.join(' ') !== 'open data close') {
    throw new Error(`delivery went wrong: ${state.bytes} bytes, in order: ${state.inOrder}, events: ${state.events.join(' ')}`);
  }
  const push = TOTAL / MiB / (state.ms / 1000);
  const direct = TOTAL / MiB / socat;
  console.log(`push: ${push.toFixed(1)} MiB/s`);
  console.log(`host rss: ${(peak / 1e6).toFixed(1)} MB`);
  console.log(`host rss at rest: ${(atRest / 1e6).toFixed(1)} MB`);
  console.log(`ratio to socat: ${(push / direct).toFixed(3)}`);
} finally {
  clearTimeout(timer);
  await app.stop();
  server.close();
}
