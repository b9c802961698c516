// The zone backdrop's painter on its own thread, drawing on its own canvas and sending each
// drawn frame to the page.
import { handoffFrames, type Handoff } from '../screens/backdrop/handoff';
import { BackdropPainter } from '../screens/backdrop/painter';
import type { FrameShown, PainterMessage, PainterReport, PainterStart } from '../screens/backdrop/protocol';
import type { Ctx2D } from '../screens/backdrop/frame-context';

const scope = self as unknown as DedicatedWorkerGlobalScope & { fonts?: FontFaceSet };
let painter: BackdropPainter | null = null;
let handoff: Handoff | null = null;
let failed = false;

const post = (report: PainterReport) => scope.postMessage(report);

function fail(error: unknown): void {
  failed = true;
  painter?.stop();
  post({ type: 'failed', message: String(error) });
}

function start(message: PainterStart): void {
  const canvas = new OffscreenCanvas(1, 1);
  const ctx = canvas.getContext('2d') as unknown as Ctx2D | null;
  if (!ctx) throw new Error('no 2D canvas in the worker');
  handoff = handoffFrames(canvas, () => painter?.frames ?? 0, scope);
  const frames = handoff.frames;
  painter = new BackdropPainter({
    canvas,
    ctx,
    post,
    frames: {
      request: (callback) =>
        frames.request((now) => {
          try {
            callback(now);
          } catch (error) {
            fail(error);
          }
        }),
      cancel: frames.cancel,
    },
  });
  // Until the shipped fonts are in, the glyphs fall back to the system's monospace.
  for (const { family, url } of message.fonts) {
    const face = new FontFace(family, `url(${url})`);
    scope.fonts?.add(face);
    void face.load().catch(() => {});
  }
}

scope.onmessage = (event: MessageEvent<PainterStart | PainterMessage | FrameShown>) => {
  if (failed) return;
  try {
    if (event.data.type === 'start') start(event.data);
    else if (event.data.type === 'shown') handoff?.shown();
    else painter?.take(event.data);
  } catch (error) {
    fail(error);
  }
};
