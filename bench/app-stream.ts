// Driven by bench/app-stream: a fixed 32 MiB MUD transcript from one loopback server into the real
// desktop app's tab (under Xvfb), beside socat reading the same bytes: a 3.5 MiB burst to its last
// line drawn, the whole transcript paced at 3.5 MiB/s (wall time, CPU of the app's three processes,
// typed commands' echoes and the page's frame gaps meanwhile), and the web process's memory for
// 10,000 and 100,000 lines of scrollback.
import { spawn } from 'node:child_process';
import { readdirSync, readFileSync } from 'node:fs';
import { createServer, type Socket } from 'node:net';
import { Desktop } from '../tests/e2e/support/desktop';
import { testGameHome } from '../tests/e2e/support/test-home';
import { evening } from './support/evening';

const MiB = 1024 * 1024;
const HOST = '127.0.0.2';
const TRANSCRIPT = Buffer.concat(evening((bytes) => bytes >= 32 * MiB));
const BURST = TRANSCRIPT.subarray(0, TRANSCRIPT.lastIndexOf('\r\n', 3.5 * MiB) + 2);
const PACE = 3.5 * MiB;
const TICK_MS = 10;
const TYPED_EVERY_MS = 700;
const SETTLE_MS = 4000;
const LIMIT_MS = 300_000;
/** How long a phase may take to be drawn before the bench gives its figure as over this. */
const PHASE_MS = 60_000;
const ENTER = '\uE007';
/**
 * TinTin++ 2.02's figures as the issue published them, measured on this machine with the same
 * transcript; the rule against running another MUD client keeps it out of this run.
 */
const TINTIN = { burstSeconds: 0.53, pacedCpuSeconds: 4.4 };

/** What the next connection is given: the bench writes to it itself. */
let connected: (socket: Socket) => void = () => {};
const server = createServer((socket) => {
  socket.on('error', () => {});
  socket.on('data', () => {});
  connected(socket);
});
await new Promise<void>((done) => server.listen(0, HOST, done));
const port = (server.address() as { port: number }).port;
const nextConnection = () => new Promise<Socket>((done) => (connected = done));

/**
 * Writes the bytes at `rate` bytes a second (as fast as the peer takes them, when slower), giving
 * up after `limit` ms; answers when the first went.
 */
async function paced(socket: Socket, bytes: Uint8Array, rate: number, limit = Infinity): Promise<number> {
  const start = Date.now();
  let sent = 0;
  while (sent < bytes.length && Date.now() - start < limit) {
    const due = Math.min(bytes.length, Math.ceil(((Date.now() - start + TICK_MS) / 1000) * rate));
    if (due > sent && !socket.write(bytes.subarray(sent, due)))
      await Promise.race([
        new Promise((done) => socket.once('drain', done)),
        new Promise((r) => setTimeout(r, limit - (Date.now() - start))),
      ]);
    sent = Math.max(sent, due);
    await new Promise((r) => setTimeout(r, TICK_MS));
  }
  return start;
}

/** Seconds from the server's first write until socat has read every byte. */
async function socatSeconds(bytes: Uint8Array, rate: number | null): Promise<number> {
  const socket = nextConnection();
  const child = spawn('socat', ['-u', `TCP:${HOST}:${port}`, '/dev/null'], { stdio: 'ignore' });
  const exited = new Promise<void>((done, fail) =>
    child.on('exit', (code) => (code === 0 ? done() : fail(new Error(`socat ended with ${code}`)))),
  );
  const link = await socket;
  let start = Date.now();
  if (rate === null) link.write(bytes);
  else start = await paced(link, bytes, rate);
  link.end();
  await exited;
  return (Date.now() - start) / 1000;
}

/** The app's children: WebKit's web and network processes. */
function childOf(parent: number, name: string): number {
  for (const pid of readdirSync('/proc').filter((entry) => /^\d+$/.test(entry))) {
    try {
      const stat = readFileSync(`/proc/${pid}/stat`, 'utf8');
      const ppid = Number(stat.slice(stat.lastIndexOf(')') + 2).split(' ')[1]);
      if (ppid === parent && readFileSync(`/proc/${pid}/cmdline`, 'utf8').includes(name)) return Number(pid);
    } catch {
      // the process ended meanwhile
    }
  }
  throw new Error(`no ${name} process under ${parent}`);
}

/** User and system CPU seconds a process has used. */
function cpuSeconds(pid: number): number {
  const stat = readFileSync(`/proc/${pid}/stat`, 'utf8');
  const fields = stat.slice(stat.lastIndexOf(')') + 2).split(' ');
  return (Number(fields[11]) + Number(fields[12])) / 100;
}

function pss(pid: number): number {
  const value = /Pss:\s+(\d+) kB/.exec(readFileSync(`/proc/${pid}/smaps_rollup`, 'utf8'));
  if (!value) throw new Error(`no Pss for process ${pid}`);
  return Number(value[1]) * 1024;
}

/**
 * Runs in the page: watches the output for a line holding a marker and for typed commands' echoes,
 * each dated at the animation frame after it entered the document, and the gaps between frames.
 */
const WATCHER = `
  const log = document.querySelector('[role="log"]');
  const state = { marks: {}, echoes: [], pressed: [], longest: 0, framing: false };
  window.__qmStream = state;
  const wanted = new Set();
  state.want = (marker) => { wanted.add(marker); state.marks[marker] = null; };
  state.typed = (token) => wanted.add('echo ' + token);
  // Looked for at each frame in the chunks that went in since the last frame (and in the last one
  // looked at, which may have grown): watching every inserted node would add its own cost per line.
  const lines = log.querySelector('.lines');
  let lookedAt = null;
  // A chunk that text has pushed far up soon goes to markup, where no echo shows: the echoes of the
  // chunks that go in are read as they go in, and dated at the next frame with the rest.
  const arrived = [];
  new MutationObserver((records) => {
    for (const record of records)
      for (const chunk of record.addedNodes)
        if (chunk.nodeType === 1) for (const echo of chunk.querySelectorAll('.echo')) arrived.push(echo.textContent);
  }).observe(lines, { childList: true });
  const look = () => {
    const chunks = [];
    for (let chunk = lines.lastElementChild; chunk; chunk = chunk.previousElementSibling) {
      chunks.push(chunk);
      if (chunk === lookedAt) break;
    }
    lookedAt = lines.lastElementChild;
    const echoes = arrived.splice(0);
    for (const chunk of chunks) for (const echo of chunk.querySelectorAll('.echo')) echoes.push(echo.textContent);
    for (const marker of [...wanted]) {
      if (marker.startsWith('echo ')) {
        const token = marker.slice(5);
        if (!echoes.some((echo) => echo.includes(token))) continue;
        wanted.delete(marker);
        state.echoes.push(performance.now());
      } else if (chunks.some((chunk) => chunk.textContent.includes(marker))) {
        wanted.delete(marker);
        state.marks[marker] = Date.now();
      }
    }
  };
  addEventListener('keydown', (event) => {
    if (event.key !== 'Enter') return;
    const now = performance.now();
    state.pressed.push(event.timeStamp > 0 && event.timeStamp <= now ? event.timeStamp : now);
  }, true);
  let last = 0;
  const frame = (at) => {
    look();
    if (state.framing && last > 0) state.longest = Math.max(state.longest, at - last);
    last = at;
    requestAnimationFrame(frame);
  };
  requestAnimationFrame(frame);
  return true;`;

/** When the line with the marker was drawn, or null when it was not within `ms`. */
async function markDrawn(app: Desktop, marker: string, ms = PHASE_MS): Promise<number | null> {
  return app
    .waitForScript<number>(`the line "${marker}"`, `return window.__qmStream.marks[${JSON.stringify(marker)}]`, ms)
    .catch(() => null);
}

/** Seconds from `start` to `end`, or more than the phase's limit when it never ended. */
const seconds = (start: number, end: number | null, digits: number) =>
  end === null ? `>${(PHASE_MS / 1000).toFixed(0)}` : ((end - start) / 1000).toFixed(digits);

/** Starts the app on a fresh home connected to this server; answers the app and its link. */
async function startApp(settings: object): Promise<{ app: Desktop; link: Socket }> {
  const { home } = testGameHome(port, { host: HOST, settings: { welcomed: true, ...settings } });
  const link = nextConnection();
  const app = await Desktop.start({ home });
  const socket = await link;
  await app.waitForScript('the command input', `return document.activeElement?.getAttribute('aria-label') === 'Command input'`);
  await app.run(WATCHER);
  return { app, link: socket };
}

const median = (list: number[]): number => [...list].sort((a, b) => a - b)[Math.floor(list.length / 2)];
const marked = (bytes: Uint8Array, marker: string) => Buffer.concat([bytes, Buffer.from(`${marker}\r\n`)]);

async function streaming(): Promise<void> {
  const socatBurst = await socatSeconds(BURST, null);
  const socatPaced = await socatSeconds(TRANSCRIPT, PACE);
  const { app, link } = await startApp({});
  try {
    const host = app.pid();
    const processes = [host, childOf(host, 'WebKitWebProcess'), childOf(host, 'WebKitNetworkProcess')];
    await new Promise((r) => setTimeout(r, SETTLE_MS));

    await app.run('window.__qmStream.want("END OF BURST"); window.__qmStream.framing = true; return true;');
    const burstStart = Date.now();
    link.write(marked(BURST, 'END OF BURST'));
    const burstEnd = await markDrawn(app, 'END OF BURST');
    // The flood guard's window and the view's catching up both end before the paced run.
    await new Promise((r) => setTimeout(r, SETTLE_MS));

    await app.run('window.__qmStream.want("END OF PACED"); return true;');
    const cpuBefore = processes.reduce((sum, pid) => sum + cpuSeconds(pid), 0);
    const input = await app.element(`return document.querySelector('[aria-label="Command input"]')`);
    let typing = true;
    const typed = (async () => {
      for (let n = 0; typing; n++) {
        await new Promise((r) => setTimeout(r, TYPED_EVERY_MS));
        if (!typing) break;
        await app.run('window.__qmStream.typed(arguments[0]); return true;', `probe${n}`);
        // WebDriver stamps every key of one call with the call's start and hands them over one by
        // one, so Enter goes in a call of its own: its stamp is then when it was pressed.
        await app.type(input, `probe${n}`);
        await app.type(input, ENTER);
      }
    })();
    const pacedStart = await paced(link, marked(TRANSCRIPT, 'END OF PACED'), PACE, PHASE_MS);
    const pacedEnd = await markDrawn(app, 'END OF PACED', Math.max(1000, PHASE_MS - (Date.now() - pacedStart)));
    typing = false;
    await typed;
    const cpu = processes.reduce((sum, pid) => sum + cpuSeconds(pid), 0) - cpuBefore;
    await new Promise((r) => setTimeout(r, 1000));
    const state = await app.run<{ echoes: number[]; pressed: number[]; longest: number }>('return window.__qmStream');
    const pacedWall = pacedEnd === null ? Infinity : (pacedEnd - pacedStart) / 1000;
    const delays = state.echoes.map((at, i) => at - state.pressed[i]).filter((ms) => Number.isFinite(ms));
    if (delays.length === 0) throw new Error('no typed command was echoed');

    console.log(`socat burst time: ${socatBurst.toFixed(3)} s`);
    console.log(`burst time: ${seconds(burstStart, burstEnd, 2)} s`);
    const burstRatio =
      burstEnd === null
        ? `>${(PHASE_MS / 1000 / TINTIN.burstSeconds).toFixed(0)}`
        : ((burstEnd - burstStart) / 1000 / TINTIN.burstSeconds).toFixed(2);
    console.log(`burst time ratio to tintin: ${burstRatio}`);
    console.log(`socat paced wall time: ${socatPaced.toFixed(2)} s`);
    console.log(`paced wall time: ${seconds(pacedStart, pacedEnd, 2)} s`);
    console.log(`paced kept up: ${Math.abs(pacedWall - socatPaced) <= 0.05 * socatPaced ? 'yes' : 'no'}`);
    console.log(`paced cpu: ${cpu.toFixed(2)} s`);
    console.log(`paced cpu ratio to tintin: ${(cpu / TINTIN.pacedCpuSeconds).toFixed(2)}`);
    console.log(`longest frame while streaming: ${Math.round(state.longest)} ms`);
    console.log(`keypress to echo while streaming: median ${Math.round(median(delays))} ms`);
    console.log(`keypress to echo while streaming: max ${Math.round(Math.max(...delays))} ms`);
  } finally {
    link.destroy();
    await app.stop();
  }
}

/**
 * Garbage the stream left behind is not scrollback, and when the collector gets to it varies from
 * run to run: before each reading the page allocates (and drops) enough to make it collect.
 */
async function collected(app: Desktop): Promise<void> {
  for (let round = 0; round < 2; round++) {
    await app.run('for (let i = 0; i < 40; i++) new ArrayBuffer(16 << 20); return true;');
    await new Promise((r) => setTimeout(r, SETTLE_MS));
  }
}

async function scrollback(): Promise<void> {
  const { app, link } = await startApp({ output: { scrollback: 100_000 } });
  try {
    const web = childOf(app.pid(), 'WebKitWebProcess');
    await new Promise((r) => setTimeout(r, SETTLE_MS));
    await collected(app);
    const idle = pss(web);
    let written = 0;
    for (const lines of [10_000, 100_000]) {
      const marker = `END OF ${lines} LINES`;
      await app.run('window.__qmStream.want(arguments[0]); return true;', marker);
      // Paced below the flood guard's limit.
      await paced(link, marked(numberedLines(written, lines - written - 1), marker), 3 * MiB);
      written = lines;
      if ((await markDrawn(app, marker)) === null)
        throw new Error(`the scrollback's ${lines} lines were not drawn within the phase's limit`);
      await collected(app);
      console.log(`scrollback ${lines / 1000}k lines: ${((pss(web) - idle) / 1e6).toFixed(1)} MB`);
    }
  } finally {
    link.destroy();
    await app.stop();
  }
}

const timer = setTimeout(() => {
  console.error('app-stream: gave up after the time limit');
  process.exit(1);
}, LIMIT_MS);
try {
  console.log(`transcript: ${(TRANSCRIPT.length / MiB).toFixed(1)} MiB, burst ${(BURST.length / MiB).toFixed(2)} MiB`);
  await streaming();
  await scrollback();
} finally {
  clearTimeout(timer);
  server.close();
}

/** `count` short numbered lines, from `from` on. */
function numberedLines(from: number, count: number): Buffer {
  let text = '';
  for (let n = from; n < from + count; n++) text += `\x1b[3${n % 8}mline ${n} of the scrollback\x1b[0m\r\n`;
  return Buffer.from(text);
}
