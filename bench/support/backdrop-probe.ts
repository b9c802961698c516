// Driven by bench/backdrop-frame: runs one look of one scene for a while in the app's page, in a
// worker or on the page itself, and answers the draw times, the frames drawn and the page's work.
import { BASE_CTORS } from '../../web/screens/backdrop/art';
import type { ChangeKind } from '../../web/screens/backdrop/change';
import type { Ctx2D } from '../../web/screens/backdrop/frame-context';
import { BackdropPainter } from '../../web/screens/backdrop/painter';
import type { PainterMessage, PainterReport } from '../../web/screens/backdrop/protocol';
import { TEST_CTORS } from '../../web/screens/backdrop/test-scenes';

export type Look = 'clear' | 'storm' | 'dream' | 'transition';

export interface RunOptions {
  mode: 'worker' | 'page';
  width: number;
  height: number;
  scene: string;
  look: Look;
  /** Seconds to measure, after the look has settled. */
  seconds: number;
}

export interface RunResult {
  draws: number[];
  /** Longest gap between two page tasks meanwhile, in ms. */
  longestTask: number;
  /** Time the page spent on the painter's reports, per drawn frame, in ms. */
  pageWork: number;
}

const CHANGES: readonly ChangeKind[] = ['walk', 'magic', 'death', 'fall', 'window', 'frame'];
const pause = (ms: number) => new Promise((done) => setTimeout(done, ms));

interface Driver {
  send(message: PainterMessage): void;
  report(): Promise<number[]>;
  close(): void;
}

function workerDriver(canvas: HTMLCanvasElement, source: string, onReport: (report: PainterReport) => void): Driver {
  const worker = new Worker(URL.createObjectURL(new Blob([source], { type: 'text/javascript' })));
  const offscreen = canvas.transferControlToOffscreen();
  worker.postMessage({ type: 'start', canvas: offscreen }, [offscreen]);
  let answer: ((draws: number[]) => void) | null = null;
  worker.onmessage = (event: MessageEvent<PainterReport | { type: 'draws'; draws: number[] }>) => {
    if (event.data.type === 'draws') answer?.(event.data.draws);
    else onReport(event.data);
  };
  return {
    send: (message) => worker.postMessage(message),
    report: () =>
      new Promise((done) => {
        answer = done;
        worker.postMessage({ type: 'report' });
      }),
    close: () => worker.terminate(),
  };
}

function pageDriver(canvas: HTMLCanvasElement, onReport: (report: PainterReport) => void): Driver {
  let draws: number[] = [];
  const painter = new BackdropPainter({
    canvas,
    ctx: canvas.getContext('2d') as unknown as Ctx2D,
    ctors: { ...BASE_CTORS, ...TEST_CTORS },
    post: onReport,
    frames: { request: (callback) => requestAnimationFrame(callback), cancel: (handle) => cancelAnimationFrame(handle) },
  });
  const draw = painter.draw.bind(painter);
  painter.draw = (dt) => {
    const started = performance.now();
    draw(dt);
    draws.push(performance.now() - started);
  };
  return {
    send: (message) => painter.take(message),
    report: async () => {
      const taken = draws;
      draws = [];
      return taken;
    },
    close: () => painter.stop(),
  };
}

export async function run(options: RunOptions, workerSource: string): Promise<RunResult> {
  const el = document.createElement('div');
  Object.assign(el.style, {
    position: 'fixed',
    left: '0',
    top: '0',
    width: `${options.width}px`,
    height: `${options.height}px`,
    zIndex: '10',
  });
  const canvas = document.createElement('canvas');
  Object.assign(canvas.style, { position: 'absolute', top: '0', right: '0', height: '100%' });
  el.append(canvas);
  document.body.append(el);
  let pageWork = 0;
  const onReport = (report: PainterReport) => {
    const started = performance.now();
    if (report.type === 'sky') el.style.background = report.css;
    else if (report.type === 'fit') canvas.style.left = `${report.left}px`;
    pageWork += performance.now() - started;
  };
  const driver = options.mode === 'worker' ? workerDriver(canvas, workerSource, onReport) : pageDriver(canvas, onReport);
  const mask = options.scene === 'study' ? 'in' : 'out';
  const flags = { out: true, water: options.scene === 'pool', deep: false };
  const room = (key: string, change: ChangeKind) => driver.send({ type: 'room', key, ctor: key, mask, change, flags });
  driver.send({ type: 'size', width: options.width, height: options.height, ratio: 1 });
  driver.send({ type: 'focus', focused: true });
  driver.send({ type: 'sky', hour: 21, sun: 'night', sky: options.look === 'storm' ? 'storm' : 'clear', snow: false });
  if (options.look === 'dream') driver.send({ type: 'dream', dream: 'wild', strength: 4 });
  room(options.scene, 'login');
  await pause(3000);
  await driver.report();
  pageWork = 0;
  // A page task's lateness: a message loop that notes the longest gap between its turns.
  let longestTask = 0;
  let measuring = true;
  const channel = new MessageChannel();
  let last = performance.now();
  channel.port1.onmessage = () => {
    const now = performance.now();
    longestTask = Math.max(longestTask, now - last);
    last = now;
    if (measuring) setTimeout(() => channel.port2.postMessage(0), 0);
  };
  channel.port2.postMessage(0);
  if (options.look === 'transition') {
    const steps = Math.max(1, Math.round(options.seconds / 1.5));
    for (let i = 0; i < steps; i += 1) {
      room(i % 2 === 0 ? 'night-bench' : options.scene, CHANGES[i % CHANGES.length]);
      await pause(1500);
    }
  } else await pause(options.seconds * 1000);
  measuring = false;
  const draws = await driver.report();
  driver.close();
  el.remove();
  // Plain finite numbers only: WebDriver cannot hand back NaN or Infinity.
  const finite = (value: number) => (Number.isFinite(value) ? value : 0);
  return { draws: draws.map(finite), longestTask: finite(longestTask), pageWork: draws.length > 0 ? finite(pageWork / draws.length) : 0 };
}

/** The scenes of the kit brought in by a walk in turn, `seconds` each: each scene's median draw, in the worker. */
export async function sweep(
  options: { width: number; height: number; seconds: number; keys: readonly string[] },
  workerSource: string,
): Promise<Record<string, number>> {
  const el = document.createElement('div');
  Object.assign(el.style, { position: 'fixed', left: '0', top: '0', width: `${options.width}px`, height: `${options.height}px` });
  const canvas = document.createElement('canvas');
  el.append(canvas);
  document.body.append(el);
  const driver = workerDriver(canvas, workerSource, () => {});
  driver.send({ type: 'size', width: options.width, height: options.height, ratio: 1 });
  driver.send({ type: 'focus', focused: true });
  const medians: Record<string, number> = {};
  // A first scene warms the worker up, unmeasured.
  driver.send({
    type: 'room',
    key: 'warm-up',
    ctor: 'night',
    mask: 'out',
    change: 'login',
    flags: { out: true, water: false, deep: false },
  });
  await pause(1000);
  for (const key of options.keys) {
    await driver.report();
    driver.send({ type: 'room', key, ctor: key, mask: 'out', change: 'walk', flags: { out: true, water: false, deep: false } });
    await pause(options.seconds * 1000);
    const draws = (await driver.report()).sort((a, b) => a - b);
    medians[key] = draws[Math.floor(draws.length / 2)] ?? 0;
  }
  driver.close();
  el.remove();
  return medians;
}

(window as unknown as { __qmBackdropBench: unknown }).__qmBackdropBench = { run, sweep };
