// A painter in a worker draws on a canvas of its own, and each drawn frame goes to the page as a
// bitmap. Drawing on a canvas handed over by the page (its offscreen placeholder) crashed
// WebKitGTK's web process within a minute or two of streaming text; handing bitmaps over did not.
import type { AnimationFrames } from './painter';
import type { FrameShown, WorkerReport } from './protocol';

/** Ticks for the painter's cadence to choose from: a worker's animation frames need a placeholder canvas. */
export const TICK_MS = 16;

export interface Handoff {
  frames: AnimationFrames;
  /** The page has shown the last frame sent. */
  shown(): void;
}

/**
 * The worker's frames: after a tick that drew, the canvas's picture is sent to the page and the
 * canvas starts blank. One frame is in flight at a time: while the page is busy (a flood of
 * text), frames drawn meanwhile are not sent, so pictures cannot pile up in its queue.
 */
export function handoffFrames(
  canvas: OffscreenCanvas,
  drawn: () => number,
  page: Pick<DedicatedWorkerGlobalScope, 'postMessage'>,
): Handoff {
  let waiting = false;
  return {
    frames: {
      request: (callback) =>
        setTimeout(() => {
          const before = drawn();
          callback(performance.now());
          if (drawn() === before || waiting) return;
          waiting = true;
          const bitmap = canvas.transferToImageBitmap();
          page.postMessage({ type: 'frame', bitmap } satisfies WorkerReport, [bitmap]);
        }, TICK_MS) as unknown as number,
      cancel: (handle) => clearTimeout(handle),
    },
    shown: () => {
      waiting = false;
    },
  };
}

/**
 * On the page: the frame is shown, the canvas taking the bitmap's size so its layout keeps the
 * drawn scale, and the worker hears that it may send the next.
 */
export function showFrame(
  canvas: HTMLCanvasElement,
  renderer: ImageBitmapRenderingContext,
  bitmap: ImageBitmap,
  worker: Pick<Worker, 'postMessage'>,
): void {
  if (canvas.width !== bitmap.width || canvas.height !== bitmap.height) {
    canvas.width = bitmap.width;
    canvas.height = bitmap.height;
  }
  renderer.transferFromImageBitmap(bitmap);
  worker.postMessage({ type: 'shown' } satisfies FrameShown);
}
