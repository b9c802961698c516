// Driven by bench/backdrop-frame: runs one look of one scene in the app's page, in a worker or on
// the page itself, and answers the draw times, the frames drawn and the page's work. The bench
// waits between short calls: WebKitWebDriver loses the answer of an async script that runs long.
import { BASE_CTORS } from '../../web/screens/backdrop/art';
import type { ChangeKind } from '../../web/screens/backdrop/change';
import type { Ctx2D } from '../../web/screens/backdrop/frame-context';
import { showFrame } from '../../web/screens/backdrop/handoff';
import { BackdropPainter } from '../../web/screens/backdrop/painter';
import type { PainterMessage, PainterReport, WorkerReport } from '../../web/screens/backdrop/protocol';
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
  /** Draws each glyph by a text call of its own, in place of the glyph layer (worker only). */
  textCalls?: boolean;
}

export interface RunResult {
  draws: number[];
  /** Longest gap between two page tasks meanwhile, in ms. */
  longestTask: number;
  /** Time the page spent on the painter's reports, per drawn frame, in ms. */
  pageWork: number;
}

const CHANGES: readonly ChangeKind[] = ['walk', 'magic', 'death', 'fall', 'window', 'frame'];

interface Driver {
  send(message: PainterMessage): void;
  report(): Promise<number[]>;
  close(): void;
}

/** The element and canvas a run draws in, sized to the run. */
interface Stage {
  el: HTMLElement;
  canvas: HTMLCanvasElement;
}

function newStage(): Stage {
  const el = document.createElement('div');
  const canvas = document.createElement('canvas');
  Object.assign(el.style, { position: 'fixed', left: '0', top: '0', zIndex: '10' });
  Object.assign(canvas.style, { position: 'absolute', top: '0', right: '0', height: '100%' });
  el.append(canvas);
  document.body.append(el);
  return { el, canvas };
}

function sized(stage: Stage, width: number, height: number): Stage {
  Object.assign(stage.el.style, { width: `${width}px`, height: `${height}px`, visibility: 'visible' });
  return stage;
}

/** One worker and its canvas for every run: each run gets a fresh painter in it. */
let workerStage: (Stage & { worker: Worker; onMessage: (data: WorkerReport | DrawsReport) => void }) | null = null;

type DrawsReport = { type: 'draws'; draws: number[] };

function workerDriver(source: string, onReport: (report: PainterReport) => void, textCalls = false): Driver {
  if (!workerStage) {
    const stage = newStage();
    const worker = new Worker(URL.createObjectURL(new Blob([source], { type: 'text/javascript' })));
    workerStage = { ...stage, worker, onMessage: () => {} };
    worker.onmessage = (event: MessageEvent<WorkerReport | DrawsReport>) => workerStage?.onMessage(event.data);
  }
  const stage = workerStage;
  const renderer = stage.canvas.getContext('bitmaprenderer')!;
  stage.worker.postMessage({ type: 'painter', textCalls });
  let answer: ((draws: number[]) => void) | null = null;
  stage.onMessage = (data) => {
    if (data.type === 'draws') answer?.(data.draws);
    else if (data.type === 'frame') {
      const started = performance.now();
      showFrame(stage.canvas, renderer, data.bitmap, stage.worker);
      if (running) running.pageWork += performance.now() - started;
    } else onReport(data);
  };
  return {
    send: (message) => stage.worker.postMessage(message),
    report: () =>
      new Promise((done) => {
        answer = done;
        stage.worker.postMessage({ type: 'report' });
      }),
    close: () => {
      stage.worker.postMessage({ type: 'stop' });
      stage.el.style.visibility = 'hidden';
    },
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

interface Running {
  options: RunOptions;
  stage: Stage;
  driver: Driver;
  room: (key: string, change: ChangeKind) => void;
  pageWork: number;
  longestTask: number;
  measuring: boolean;
}

let running: Running | null = null;

/** Starts one look of one scene; the caller lets it settle before `mark`. */
export function begin(options: RunOptions, workerSource: string): void {
  let stage: Stage;
  const onReport = (report: PainterReport) => {
    const started = performance.now();
    if (report.type === 'sky') stage.el.style.background = report.css;
    else if (report.type === 'fit') stage.canvas.style.left = `${report.left}px`;
    if (running) running.pageWork += performance.now() - started;
  };
  let driver: Driver;
  if (options.mode === 'worker') {
    driver = workerDriver(workerSource, onReport, options.textCalls);
    stage = workerStage!;
  } else {
    stage = newStage();
    driver = pageDriver(stage.canvas, onReport);
  }
  sized(stage, options.width, options.height);
  const mask = options.scene === 'study' ? 'in' : 'out';
  const flags = { out: true, water: options.scene === 'pool', deep: false };
  const room = (key: string, change: ChangeKind) => driver.send({ type: 'room', key, ctor: key, mask, change, flags });
  running = { options, stage, driver, room, pageWork: 0, longestTask: 0, measuring: false };
  driver.send({ type: 'size', width: options.width, height: options.height, ratio: 1 });
  driver.send({ type: 'focus', focused: true });
  driver.send({ type: 'sky', hour: 21, sun: 'night', sky: options.look === 'storm' ? 'storm' : 'clear', snow: false });
  if (options.look === 'dream') driver.send({ type: 'dream', dream: 'wild', strength: 4 });
  room(options.scene, 'login');
}

/** From now on the draws count, and a message loop notes the longest gap between the page's turns. */
export async function mark(): Promise<void> {
  const run = running!;
  await run.driver.report();
  run.pageWork = 0;
  run.measuring = true;
  const channel = new MessageChannel();
  let last = performance.now();
  channel.port1.onmessage = () => {
    const now = performance.now();
    run.longestTask = Math.max(run.longestTask, now - last);
    last = now;
    if (run.measuring) setTimeout(() => channel.port2.postMessage(0), 0);
  };
  channel.port2.postMessage(0);
}

/** The `step`th scene change of a transition run: to a bare night and back, through every kind. */
export function change(step: number): void {
  const run = running!;
  run.room(step % 2 === 0 ? 'night-bench' : run.options.scene, CHANGES[step % CHANGES.length]);
}

/** Ends the run: its draws since `mark`, the longest task and the page's work per frame, as JSON. */
export async function finish(): Promise<string> {
  const run = running!;
  run.measuring = false;
  const draws = await run.driver.report();
  run.driver.close();
  if (run.options.mode === 'page') run.stage.el.remove();
  running = null;
  const result: RunResult = { draws, longestTask: run.longestTask, pageWork: draws.length > 0 ? run.pageWork / draws.length : 0 };
  return JSON.stringify(result);
}

let sweeping: Driver | null = null;

/** Starts the sweep over the kit's scenes in the worker, warmed up on the night sky. */
export function sweepBegin(options: { width: number; height: number }, workerSource: string): void {
  const driver = workerDriver(workerSource, () => {});
  sized(workerStage!, options.width, options.height);
  driver.send({ type: 'size', width: options.width, height: options.height, ratio: 1 });
  driver.send({ type: 'focus', focused: true });
  driver.send({
    type: 'room',
    key: 'warm-up',
    ctor: 'night',
    mask: 'out',
    change: 'login',
    flags: { out: true, water: false, deep: false },
  });
  sweeping = driver;
}

/** Answers the draws since the last call (the scene before), then brings `key` in by a walk, or ends. */
export async function sweepNext(key: string | null): Promise<number[]> {
  const driver = sweeping!;
  const draws = await driver.report();
  if (key) driver.send({ type: 'room', key, ctor: key, mask: 'out', change: 'walk', flags: { out: true, water: false, deep: false } });
  else {
    driver.close();
    sweeping = null;
  }
  return draws;
}

(window as unknown as { __qmBackdropBench: unknown }).__qmBackdropBench = { begin, mark, change, finish, sweepBegin, sweepNext };
