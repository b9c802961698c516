// Where the painter runs: a worker drawing on a canvas of its own and sending each frame over, or
// the page itself (for browsers without offscreen canvases, and for reduced motion's single
// frames). Both take the same messages and give the same reports.
import { showFrame } from './handoff';
import { BackdropPainter } from './painter';
import type { PainterMessage, PainterReport, PainterStart, WorkerReport } from './protocol';
import type { Ctx2D } from './frame-context';

export interface PainterLink {
  send(message: PainterMessage): void;
  close(): void;
}

export type FontSource = { family: string; url: string };

export function canUseWorker(): boolean {
  return typeof Worker !== 'undefined' && typeof OffscreenCanvas !== 'undefined' && typeof ImageBitmapRenderingContext !== 'undefined';
}

export function workerPainter(canvas: HTMLCanvasElement, fonts: readonly FontSource[], report: (r: PainterReport) => void): PainterLink {
  const renderer = canvas.getContext('bitmaprenderer');
  if (!renderer) throw new Error('no bitmap canvas');
  const worker = new Worker(new URL('../../workers/backdrop.worker.ts', import.meta.url), { type: 'module' });
  let alive = true;
  const fail = (message: string) => {
    if (!alive) return;
    alive = false;
    worker.terminate();
    report({ type: 'failed', message });
  };
  worker.onmessage = (event: MessageEvent<WorkerReport>) => {
    const data = event.data;
    if (data.type === 'frame') {
      if (!alive) {
        data.bitmap.close();
        return;
      }
      showFrame(canvas, renderer, data.bitmap, worker);
    } else if (data.type === 'failed') fail(data.message);
    else report(data);
  };
  worker.onerror = (event) => fail(event.message || 'the backdrop worker stopped');
  const start: PainterStart = { type: 'start', fonts };
  worker.postMessage(start);
  return {
    send(message) {
      if (alive) worker.postMessage(message);
    },
    close() {
      alive = false;
      worker.terminate();
    },
  };
}

export function pagePainter(canvas: HTMLCanvasElement, still: boolean, report: (r: PainterReport) => void): PainterLink {
  const ctx = canvas.getContext('2d') as Ctx2D | null;
  if (!ctx) throw new Error('no 2D canvas');
  let stopped = false;
  // A drawing fault, in a message or in a frame, only stops the motion.
  const guarded = (step: () => void) => {
    if (stopped) return;
    try {
      step();
    } catch (error) {
      stopped = true;
      painter.stop();
      report({ type: 'failed', message: String(error) });
    }
  };
  const painter: BackdropPainter = new BackdropPainter({
    canvas,
    ctx,
    still,
    post: report,
    frames: {
      request: (callback) => requestAnimationFrame((now) => guarded(() => callback(now))),
      cancel: (handle) => cancelAnimationFrame(handle),
    },
  });
  return {
    send(message) {
      guarded(() => painter.take(message));
    },
    close() {
      stopped = true;
      painter.stop();
    },
  };
}
