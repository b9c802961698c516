// Driven by bench/backdrop-frame: the backdrop's painter in a worker with the test scenes, timing
// each drawn frame, and sending the frames to the page as the app's worker does. Built into one
// classic script and started from a blob in the app's page.
import { BASE_CTORS } from '../../web/screens/backdrop/art';
import { fillStyle } from '../../web/screens/backdrop/colours';
import type { Ctx2D } from '../../web/screens/backdrop/frame-context';
import type { GlyphSink } from '../../web/screens/backdrop/glyph-layer';
import { handoffFrames, type Handoff } from '../../web/screens/backdrop/handoff';
import { BackdropPainter } from '../../web/screens/backdrop/painter';
import type { FrameShown, PainterMessage } from '../../web/screens/backdrop/protocol';
import { TEST_CTORS } from '../../web/screens/backdrop/test-scenes';

const scope = self as unknown as DedicatedWorkerGlobalScope;
const canvas = new OffscreenCanvas(1, 1);
let painter: BackdropPainter | null = null;
let handoff: Handoff | null = null;
let draws: number[] = [];
// Taking the drawn picture off the canvas is part of a frame's cost.
const transfer = canvas.transferToImageBitmap.bind(canvas);
canvas.transferToImageBitmap = () => {
  const started = performance.now();
  const bitmap = transfer();
  draws[draws.length - 1] += performance.now() - started;
  return bitmap;
};

/** `painter` begins a fresh painter on the worker's canvas for each run. */
type BenchMessage = { type: 'painter'; textCalls?: boolean } | { type: 'report' } | FrameShown | PainterMessage;

/** Glyphs each drawn by a text call of its own, as the painter drew them before its glyph layer. */
function textCalls(ctx: Ctx2D): GlyphSink {
  return {
    frame() {},
    glyph(char, x, y, colour, alpha) {
      ctx.globalAlpha = alpha;
      ctx.fillStyle = fillStyle(colour);
      ctx.fillText(char, x, y);
    },
    flush() {
      ctx.globalAlpha = 1;
    },
  };
}

function freshPainter(on: OffscreenCanvas, byText: boolean): BackdropPainter {
  const ctx = on.getContext('2d') as unknown as Ctx2D;
  handoff = handoffFrames(on, (): number => fresh.frames, scope);
  const fresh: BackdropPainter = new BackdropPainter({
    canvas: on,
    ctx,
    glyphs: byText ? textCalls(ctx) : undefined,
    ctors: { ...BASE_CTORS, ...TEST_CTORS },
    post: (report) => scope.postMessage(report),
    frames: handoff.frames,
  });
  const draw = fresh.draw.bind(fresh);
  fresh.draw = (dt) => {
    const started = performance.now();
    draw(dt);
    draws.push(performance.now() - started);
  };
  return fresh;
}

scope.onmessage = (event: MessageEvent<BenchMessage>) => {
  const message = event.data;
  if (message.type === 'painter') {
    painter?.stop();
    painter = freshPainter(canvas, message.textCalls === true);
    draws = [];
  } else if (message.type === 'shown') handoff?.shown();
  else if (message.type === 'report') {
    scope.postMessage({ type: 'draws', draws });
    draws = [];
  } else painter?.take(message);
};
