// Driven by bench/app-stream: a fixed 32 MiB MUD transcript from one loopback server into the real
// desktop app's tab (under Xvfb), and into TinTin++ inside xterm (and KildClient when
// QM_BENCH_KILDCLIENT is set) in the same run, so that ratios compare like with like: a 3.5 MiB
// burst, the whole transcript paced at 3.5 MiB/s, the memory of all the app's processes, and
// what a player meets meanwhile (frames, typed commands' echoes, another tab's lines), and what
// the app still does once text stops scrolling.
import type { Socket } from 'node:net';
import { Desktop } from '../tests/e2e/support/desktop';
import { testGameHome } from '../tests/e2e/support/test-home';
import { evening } from './support/evening';
import { floodServer, paced } from './support/flood-server';
import { ensurePeers, peerRound, type PeerFigures, type PeerName } from './support/peers';
import { childOf, cpuMs, proportional, quiet, tree, treeCpuMs, treeProportional } from './support/processes';

const MiB = 1024 * 1024;
const HOST = '127.0.0.2';
const TRANSCRIPT = Buffer.concat(evening((bytes) => bytes >= 32 * MiB));
const BURST = TRANSCRIPT.subarray(0, TRANSCRIPT.lastIndexOf('\r\n', 3.5 * MiB) + 2);
const PACE = 3.5 * MiB;
const TYPED_EVERY_MS = 700;
const SETTLE_MS = 4000;
/** A few screens of text, then a still page: what it still does (a scroll bar fading out repaints the view) is waste. */
const SCREENS = TRANSCRIPT.subarray(0, TRANSCRIPT.indexOf('\r\n', 16 * 1024) + 2);
const STILL_MS = 6000;
const LIMIT_MS = 600_000;
/** How long a phase may take to be drawn before the bench gives its figure as over this. */
const PHASE_MS = 60_000;
/** Lines sent to the shown tab while the other one takes a burst, and how far apart. */
const PROBES = 24;
const PROBE_EVERY_MS = 250;
const ENTER = '\uE007';
const PEERS: PeerName[] = process.env.QM_BENCH_KILDCLIENT ? ['tintin', 'kildclient'] : ['tintin'];

const server = await floodServer(HOST);

/**
 * Runs in the page: watches the shown tab's output for a line holding a marker and for typed
 * commands' echoes, each dated at the animation frame after it entered the document, counts the
 * frames and keeps the longest gap between them.
 */
const WATCHER = `
  const shown = [...document.querySelectorAll('.tab-view')].find((view) => view.style.display !== 'none');
  const log = shown.querySelector('[role="log"]');
  const state = { marks: {}, markFrames: {}, order: [], echoes: {}, pressed: [], longest: 0, framing: false, frames: 0 };
  window.__qmStream = state;
  const wanted = new Set();
  state.want = (marker) => { wanted.add(marker); state.marks[marker] = null; };
  state.typed = (token) => { state.order.push(token); wanted.add('echo ' + token); };
  // Looked for at each frame in the chunks that went in since the last frame (and in the newest one
  // looked at before, which may have grown): watching every inserted node would add its own cost per
  // line. A chunk that leaves the page puts a new element in its place, so every chunk looked at is
  // remembered, not only the newest: the walk back stops at the first one seen before.
  const lines = log.querySelector('.lines') ?? log;
  const lookedAt = new WeakSet();
  // A chunk that text has pushed far up leaves the page, where no echo shows: the echoes of the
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
      if (lookedAt.has(chunk)) break;
    }
    for (const chunk of chunks) lookedAt.add(chunk);
    const echoes = arrived.splice(0);
    for (const chunk of chunks) for (const echo of chunk.querySelectorAll('.echo')) echoes.push(echo.textContent);
    for (const marker of [...wanted]) {
      if (marker.startsWith('echo ')) {
        const token = marker.slice(5);
        if (!echoes.some((echo) => echo.includes(token))) continue;
        wanted.delete(marker);
        state.echoes[token] = performance.now();
      } else if (chunks.some((chunk) => chunk.textContent.includes(marker))) {
        wanted.delete(marker);
        state.marks[marker] = Date.now();
        state.markFrames[marker] = state.frames;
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
    state.frames++;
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

const want = (app: Desktop, marker: string) => app.run('window.__qmStream.want(arguments[0]); return true;', marker);
const frames = (app: Desktop) => app.run<number>('return window.__qmStream.frames');

/** Seconds from `start` to `end`, or more than the phase's limit when it never ended. */
const seconds = (start: number, end: number | null, digits = 2) =>
  end === null ? `>${(PHASE_MS / 1000).toFixed(0)}` : ((end - start) / 1000).toFixed(digits);
const megabytes = (bytes: number) => (bytes / 1e6).toFixed(1);
const median = (list: number[]): number => [...list].sort((a, b) => a - b)[Math.floor(list.length / 2)];
const marked = (bytes: Uint8Array, marker: string) => Buffer.concat([bytes, Buffer.from(`${marker}\r\n`)]);
const figure = (name: string, value: string | number, unit = '') => console.log(`${name}: ${value}${unit ? ` ${unit}` : ''}`);

/** Figures of a run in which the app cut a link (its flood guard, say) are not figures of the text. */
function unbroken(links: Socket[]): void {
  if (links.some((link) => link.closed)) throw new Error('the app closed a game link during the run');
}

/**
 * Starts the app on a fresh home whose characters all connect to this server; answers the app
 * and the links, the shown tab's first.
 */
async function startApp(settings: object, names: string[]): Promise<{ app: Desktop; links: Socket[] }> {
  const characters = names.map((name) => ({ id: name.toLowerCase(), name, connectAtLaunch: true }));
  const { home } = testGameHome(server.port, { host: HOST, characters, settings: { welcomed: true, ...settings } });
  server.forgetWaiting();
  const app = await Desktop.start({ home });
  const links: Socket[] = [];
  for (const _ of names) links.push(await server.next());
  await app.waitForScript('the command input', `return document.activeElement?.getAttribute('aria-label') === 'Command input'`);
  await app.run(WATCHER);
  if (links.length > 1) {
    await want(app, 'WHICH TAB');
    links[0].write('WHICH TAB\r\n');
    if ((await markDrawn(app, 'WHICH TAB', SETTLE_MS)) === null) links.reverse();
  }
  return { app, links };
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

/** Each peer's figures, printed as they come. */
async function peers(): Promise<PeerFigures[]> {
  ensurePeers(PEERS);
  const all: PeerFigures[] = [];
  for (const name of PEERS) {
    const peer = await peerRound(name, server, BURST, TRANSCRIPT, PACE);
    const or = (value: number | null, over: string) => (value === null ? over : value.toFixed(2));
    figure(`${name} burst time`, or(peer.burstSeconds, '>60'), 's');
    figure(`${name} burst cpu`, peer.burstCpuSeconds.toFixed(2), 's');
    figure(`${name} paced cpu`, peer.pacedCpuSeconds.toFixed(2), 's');
    figure(`${name} paced lag`, or(peer.pacedLagSeconds, '>40'), 's');
    figure(`${name} pss idle`, peer.idleMB.toFixed(1), 'MB');
    figure(`${name} pss after paced`, peer.pacedMB.toFixed(1), 'MB');
    all.push(peer);
  }
  return all;
}

/** Where the app's memory is: its own process and WebKit's two. */
function split(host: number): Record<string, number> {
  return {
    host: proportional(host),
    web: proportional(childOf(host, 'WebKitWebProcess')),
    network: proportional(childOf(host, 'WebKitNetworkProcess')),
  };
}

/** The app's figure over the best peer's, when both have one. */
function ratio(app: number | null, best: (number | null)[]): string {
  const known = best.filter((value): value is number => value !== null && value > 0);
  return app === null || known.length === 0 ? 'none' : (app / Math.min(...known)).toFixed(2);
}

async function streaming(peerFigures: PeerFigures[]): Promise<void> {
  const { app, links } = await startApp({}, ['Ann', 'Bo']);
  const [link, other] = links;
  try {
    const host = app.pid();
    const pids = tree(host);
    await new Promise((r) => setTimeout(r, SETTLE_MS));
    await collected(app);
    const idle = treeProportional(pids);
    const idleSplit = split(host);

    await want(app, 'END OF BURST');
    await app.run('window.__qmStream.framing = true; return true;');
    const [burstCpu, hostCpu, burstFrames] = [treeCpuMs(pids), cpuMs(host), await frames(app)];
    const burstStart = Date.now();
    link.write(marked(BURST, 'END OF BURST'));
    const burstEnd = await markDrawn(app, 'END OF BURST');
    // On a loaded machine a starved process can look quiet for a moment: the app is not done
    // before its last line is drawn.
    const burstQuiet = await quiet(host, PHASE_MS);
    const hostBurstCpu = cpuMs(host) - hostCpu;
    const drawnFrames = await app.run<number | undefined>('return window.__qmStream.markFrames["END OF BURST"]');
    await new Promise((r) => setTimeout(r, SETTLE_MS));

    // The other tab floods while the shown one gets a short line now and then; both have caught
    // up before the paced run.
    const written: number[] = [];
    other.write(BURST);
    for (let n = 0; n < PROBES; n++) {
      await want(app, `PROBE ${n} END`);
      written.push(Date.now());
      link.write(`PROBE ${n} END\r\n`);
      await new Promise((r) => setTimeout(r, PROBE_EVERY_MS));
    }
    const probed: number[] = [];
    const probesDue = Date.now() + PHASE_MS;
    for (let n = 0; n < PROBES; n++) {
      const at = await markDrawn(app, `PROBE ${n} END`, Math.max(1000, probesDue - Date.now()));
      probed.push(at === null ? Infinity : at - written[n]);
    }
    await quiet(host, PHASE_MS);

    await want(app, 'END OF PACED');
    const pacedCpu = treeCpuMs(pids);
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
    const { start: pacedStart, due } = await paced(link, marked(TRANSCRIPT, 'END OF PACED'), PACE, PHASE_MS);
    const pacedEnd = await markDrawn(app, 'END OF PACED', Math.max(1000, PHASE_MS - (Date.now() - pacedStart)));
    typing = false;
    await typed;
    const pacedQuiet = await quiet(host, PHASE_MS);
    const state = await app.run<{ order: string[]; echoes: Record<string, number>; pressed: number[]; longest: number }>(
      'return window.__qmStream',
    );
    // Each command with its own Enter: one whose echo was never seen drawn counts apart.
    const typedPairs = state.order.map((token, i) => [state.echoes[token], state.pressed[i]]);
    const delays = typedPairs.filter(([at, pressed]) => at !== undefined && pressed !== undefined).map(([at, pressed]) => at - pressed);
    if (delays.length === 0) throw new Error('no typed command was echoed');
    await new Promise((r) => setTimeout(r, SETTLE_MS));
    await collected(app);
    const afterPaced = treeProportional(pids);
    const afterPacedSplit = split(host);

    await want(app, 'END OF SCREENS');
    link.write(marked(SCREENS, 'END OF SCREENS'));
    await markDrawn(app, 'END OF SCREENS');
    await new Promise((r) => setTimeout(r, 1000));
    const stillCpu = treeCpuMs(pids);
    await new Promise((r) => setTimeout(r, STILL_MS));
    const stillPageCpu = treeCpuMs(pids) - stillCpu;
    unbroken(links);

    const burstQuietSeconds = burstQuiet.at === null ? null : (burstQuiet.at - burstStart) / 1000;
    const quillmerePacedCpu = (pacedQuiet.cpuMs - pacedCpu) / 1000;
    figure('burst time', seconds(burstStart, burstEnd), 's');
    figure('burst time to quiet', seconds(burstStart, burstQuiet.at), 's');
    figure(
      'burst time ratio to best peer',
      ratio(
        burstQuietSeconds,
        peerFigures.map((peer) => peer.burstSeconds),
      ),
    );
    figure('burst cpu', ((burstQuiet.cpuMs - burstCpu) / 1000).toFixed(2), 's');
    figure('host process cpu during burst', (hostBurstCpu / 1000).toFixed(2), 's');
    if (burstEnd !== null && drawnFrames !== undefined)
      figure('frames painted per second during burst', ((drawnFrames - burstFrames) / ((burstEnd - burstStart) / 1000)).toFixed(1), '/s');
    figure('paced lag', pacedEnd === null ? `>${(PHASE_MS / 1000).toFixed(0)}` : (Math.max(0, pacedEnd - due) / 1000).toFixed(2), 's');
    figure('paced cpu', quillmerePacedCpu.toFixed(2), 's');
    figure(
      'paced cpu ratio to best peer',
      ratio(
        quillmerePacedCpu,
        peerFigures.map((peer) => peer.pacedCpuSeconds),
      ),
    );
    figure('longest frame while streaming', Math.round(state.longest), 'ms');
    figure(`cpu in the ${STILL_MS / 1000} s after text stops scrolling`, (stillPageCpu / 1000).toFixed(2), 's');
    figure('keypress to echo while streaming median', Math.round(median(delays)), 'ms');
    figure('keypress to echo while streaming max', Math.round(Math.max(...delays)), 'ms');
    figure('typed commands whose echo was never seen drawn', typedPairs.length - delays.length);
    figure('pss idle', megabytes(idle), 'MB');
    figure('pss after paced', megabytes(afterPaced), 'MB');
    for (const [name, bytes] of Object.entries(idleSplit)) figure(`pss idle ${name} process`, megabytes(bytes), 'MB');
    for (const [name, bytes] of Object.entries(afterPacedSplit)) figure(`pss after paced ${name} process`, megabytes(bytes), 'MB');
    figure("another tab's line while one floods median", Math.round(median(probed)), 'ms');
    figure("another tab's line while one floods max", Math.round(Math.max(...probed)), 'ms');
  } finally {
    for (const each of links) each.destroy();
    await app.stop();
  }
}

async function scrollback(): Promise<void> {
  const { app, links } = await startApp({ output: { scrollback: 100_000 } }, ['Ann']);
  const [link] = links;
  try {
    const pids = tree(app.pid());
    await new Promise((r) => setTimeout(r, SETTLE_MS));
    await collected(app);
    const idle = treeProportional(pids);
    let written = 0;
    for (const lines of [10_000, 100_000]) {
      const marker = `END OF ${lines} LINES`;
      await want(app, marker);
      // Paced below the flood guard's limit.
      await paced(link, marked(numberedLines(written, lines - written - 1), marker), 3 * MiB);
      written = lines;
      if ((await markDrawn(app, marker)) === null)
        throw new Error(`the scrollback's ${lines} lines were not drawn within the phase's limit`);
      await collected(app);
      figure(`scrollback ${lines / 1000}k lines over idle`, megabytes(treeProportional(pids) - idle), 'MB');
    }
    unbroken(links);
    figure('pss idle with 100k lines of scrollback allowed', megabytes(idle), 'MB');
    figure('pss after 100k lines of scrollback', megabytes(treeProportional(pids)), 'MB');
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
  const peerFigures = await peers();
  await streaming(peerFigures);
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
