// Where the painter runs: a worker drawing on the transferred canvas, or the page itself (for
// browsers without offscreen canvases, and for reduced motion's single frames). Both take the
// same messages and give the same reports.
import { BackdropPainter } from './painter';
import type { PainterMessage, PainterReport, PainterStart } from './protocol';
import type { Ctx2D } from './frame-context';

export interface PainterLink {
  send(message: PainterMessage): void;
  close(): void;
}

export type FontSource = { family: string; url: string };

export function canUseWorker(canvas: HTMLCanvasElement): boolean {
  return typeof Worker !== 'undefined' && typeof OffscreenCanvas !== 'undefined' && 'transferControlToOffscreen' in canvas;
}

export function workerPainter(canvas: HTMLCanvasElement, fonts: readonly FontSource[], report: (r: PainterReport) => void): PainterLink {
  const worker = new Worker(new URL('../../workers/backdrop.worker.ts', import.meta.url), { type: 'module' });
  const offscreen = canvas.transferControlToOffscreen();
  let alive = true;
  const fail = (message: string) => {
    if (!alive) return;
    alive = false;
    worker.terminate();
    report({ type: 'failed', message });
  };
  worker.onmessage = (event: MessageEvent<PainterReport>) => {
    if (event.data.type === 'failed') fail(event.data.message);
    else report(event.data);
  };
  worker.onerror = (event) => fail(event.message || 'the backdrop worker stopped');
  const start: PainterStart = { type: 'start', canvas: offscreen, fonts };
  worker.postMessage(start, [offscreen]);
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
  const painter = new BackdropPainter({
    canvas,
    ctx,
    still,
    post: report,
    frames: { request: (callback) => requestAnimationFrame(callback), cancel: (handle) => cancelAnimationFrame(handle) },
  });
  return {
    send(message) {
      if (stopped) return;
      try {
        painter.take(message);
      } catch (error) {
        // A drawing fault only stops the motion.
        stopped = true;
        painter.stop();
        report({ type: 'failed', message: String(error) });
      }
    },
    close() {
      stopped = true;
      painter.stop();
    },
  };
}
