// Driven by bench/desktop-text-cost: what game text costs the real app. Scrollback memory: the web
// process's PSS over an idle tab after 10,000 and after 100,000 lines (scrollback set to 100,000).
// CPU: the host's, the web process's and the network process's CPU time per MiB of game text, for
// 8 MiB sent raw and sent MCCP2-compressed, from the first byte to the last line drawn.
import { rmSync } from 'node:fs';
import { createServer, type Server, type Socket } from 'node:net';
import { Desktop } from '../tests/e2e/support/desktop';
import { testGameHome } from '../tests/e2e/support/test-home';
import { MccpDeflater } from '../tests/fixtures/mccp-deflater';
import { evening } from './support/evening';
import { childOf, cpuMs, proportional } from './support/processes';

const MiB = 1024 * 1024;
const CPU_TEXT = 8 * MiB;
const [IAC, WILL, DO, SB, SE, MCCP2] = [255, 251, 253, 250, 240, 86];
/** Below the page's flood limit (4 MiB a second), as a busy game sends. */
const TEXT_RATE = 3 * MiB;
const PACE_MS = 10;
const LIMIT_MS = 600_000;
const SETTLE_READINGS = 5;
const SETTLE_MAX_MS = 25_000;
const GC_NUDGES = 64;
const GC_NUDGE_BYTES = 8 * MiB;

/** The one connection of the bench's game: sends what it is given, compressed once MCCP2 runs. */
class Game {
  private socket: Socket | null = null;
  private deflater: MccpDeflater | null = null;
  private connected: (() => void) | null = null;
  readonly ready: Promise<void>;
  private readonly server: Server;

  constructor(readonly compress: boolean) {
    this.ready = new Promise((done) => (this.connected = done));
    this.server = createServer((socket) => this.accept(socket));
  }

  async listen(): Promise<number> {
    await new Promise<void>((done) => this.server.listen(0, '127.0.0.2', done));
    return (this.server.address() as { port: number }).port;
  }

  private accept(socket: Socket): void {
    socket.on('error', () => {});
    this.socket = socket;
    if (!this.compress) {
      this.connected?.();
      return;
    }
    socket.write(Uint8Array.of(IAC, WILL, MCCP2));
    let seen = Buffer.alloc(0);
    const answer = (chunk: Buffer) => {
      seen = Buffer.concat([seen, chunk]);
      if (!seen.includes(Buffer.from([IAC, DO, MCCP2]))) return;
      socket.off('data', answer);
      socket.write(Uint8Array.of(IAC, SB, MCCP2, IAC, SE));
      this.deflater = new MccpDeflater();
      this.connected?.();
    };
    socket.on('data', answer);
  }

  /** Writes the messages at TEXT_RATE (of text before compressing), or slower when the client falls behind. */
  async send(messages: Uint8Array[]): Promise<void> {
    const socket = this.socket!;
    const start = performance.now();
    let text = 0;
    for (const message of messages) {
      const bytes = this.deflater ? await this.deflater.write(message) : message;
      text += message.length;
      if (!socket.write(bytes)) await new Promise((done) => socket.once('drain', done));
      const ahead = (text / TEXT_RATE) * 1000 - (performance.now() - start);
      if (ahead > PACE_MS) await new Promise((r) => setTimeout(r, ahead));
    }
  }

  close(): void {
    this.socket?.destroy();
    this.server.close();
  }
}

const encoder = new TextEncoder();
const marker = (name: string) => encoder.encode(`${name}\r\n> `);

/** Whether the marker line is among the newest drawn lines of the shown tab. */
const MARKER_SHOWN = `const lines = document.querySelector('.tab-view .lines');
  const last = lines && lines.lastElementChild;
  return !!last && (last.textContent.includes(arguments[0]) || !!(last.previousElementSibling && last.previousElementSibling.textContent.includes(arguments[0])));`;

async function drawn(app: Desktop, name: string): Promise<void> {
  for (;;) {
    if (await app.run<boolean>(MARKER_SHOWN, name)) return;
    await new Promise((r) => setTimeout(r, 100));
  }
}

/**
 * The web process's PSS once it stops falling. The engine collects garbage only as the page
 * allocates, and a page at rest allocates nothing: large short-lived buffers ask it to collect, so
 * the figure is what the page keeps, not what it happened to leave behind.
 */
async function settledPss(app: Desktop, pid: number): Promise<number> {
  await app.run(`for (let i = 0; i < ${GC_NUDGES}; i++) new Uint8Array(${GC_NUDGE_BYTES}).fill(i); return true;`);
  const started = Date.now();
  let least = proportional(pid);
  let still = 0;
  while (still < SETTLE_READINGS && Date.now() - started < SETTLE_MAX_MS) {
    await new Promise((r) => setTimeout(r, 1000));
    const now = proportional(pid);
    if (now < least - 512 * 1024) still = 0;
    else still += 1;
    least = Math.min(least, now);
  }
  return least;
}

interface Running {
  app: Desktop;
  home: string;
  host: number;
  web: number;
  network: number;
}

/** Starts the app on a fresh home (default settings but these: logs are on) whose one character connects at launch to `game`. */
async function startOn(game: Game, settings: object): Promise<Running> {
  const port = await game.listen();
  const { home } = testGameHome(port, { settings: { welcomed: true, ...settings } });
  const app = await Desktop.start({ home });
  await game.ready;
  await game.send([marker('WELCOME')]);
  await drawn(app, 'WELCOME');
  const host = app.pid();
  return { app, home, host, web: childOf(host, 'WebKitWebProcess'), network: childOf(host, 'WebKitNetworkProcess') };
}

async function stop({ app, home }: Running, game: Game): Promise<void> {
  await app.stop();
  game.close();
  rmSync(home, { recursive: true, force: true });
}

async function scrollback(): Promise<void> {
  const game = new Game(false);
  const running = await startOn(game, { output: { scrollback: 100_000 } });
  const { app, web } = running;
  try {
    await new Promise((r) => setTimeout(r, 3000));
    const idle = await settledPss(app, web);
    let sent = 0;
    for (const [label, lines] of [
      ['10k', 10_000],
      ['100k', 100_000],
    ] as const) {
      const more = evening((_, count) => sent + count >= lines, lines);
      sent = lines;
      await game.send([...more, marker(`MARK-${label}`)]);
      await drawn(app, `MARK-${label}`);
      const pss = await settledPss(app, web);
      console.log(`scrollback ${label} lines: ${((pss - idle) / 1e6).toFixed(1)} MB`);
    }
  } finally {
    await stop(running, game);
  }
}

async function cpu(compress: boolean): Promise<void> {
  const game = new Game(compress);
  const running = await startOn(game, {});
  const { app, host, web, network } = running;
  const label = compress ? 'mccp2' : 'raw';
  try {
    const text = evening((bytes) => bytes >= CPU_TEXT);
    const size = text.reduce((sum, message) => sum + message.length, 0) / MiB;
    await new Promise((r) => setTimeout(r, 2000));
    const before = [host, web, network].map(cpuMs);
    const start = performance.now();
    await game.send([...text, marker('MARK-END')]);
    await drawn(app, 'MARK-END');
    const seconds = (performance.now() - start) / 1000;
    const [hostMs, webMs, networkMs] = [host, web, network].map((pid, i) => cpuMs(pid) - before[i]);
    console.log(`host cpu per MiB ${label}: ${(hostMs / size).toFixed(0)} ms`);
    console.log(`web cpu per MiB ${label}: ${(webMs / size).toFixed(0)} ms`);
    console.log(`network cpu per MiB ${label}: ${(networkMs / size).toFixed(0)} ms`);
    console.log(`text rate ${label}: ${(size / seconds).toFixed(1)} MiB/s`);
  } finally {
    await stop(running, game);
  }
}

const timer = setTimeout(() => {
  console.error('desktop-text-cost: gave up after the time limit');
  process.exit(1);
}, LIMIT_MS);
const only = process.env.QM_BENCH_ONLY;
try {
  if (!only || only === 'memory') await scrollback();
  if (!only || only === 'cpu') {
    await cpu(false);
    await cpu(true);
  }
} finally {
  clearTimeout(timer);
}
