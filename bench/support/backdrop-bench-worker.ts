// Driven by bench/backdrop-frame: the backdrop's painter in a worker with the test scenes, timing
// each drawn frame. Built into one classic script and started from a blob in the app's page.
import { BASE_CTORS } from '../../web/screens/backdrop/art';
import type { Ctx2D } from '../../web/screens/backdrop/frame-context';
import { BackdropPainter } from '../../web/screens/backdrop/painter';
import type { PainterMessage } from '../../web/screens/backdrop/protocol';
import { TEST_CTORS } from '../../web/screens/backdrop/test-scenes';

const scope = self as unknown as DedicatedWorkerGlobalScope;
let painter: BackdropPainter | null = null;
let draws: number[] = [];

type BenchMessage = { type: 'start'; canvas: OffscreenCanvas } | { type: 'report' } | PainterMessage;

scope.onmessage = (event: MessageEvent<BenchMessage>) => {
  const message = event.data;
  if (message.type === 'start') {
    painter = new BackdropPainter({
      canvas: message.canvas,
      ctx: message.canvas.getContext('2d') as unknown as Ctx2D,
      ctors: { ...BASE_CTORS, ...TEST_CTORS },
      post: (report) => scope.postMessage(report),
      frames: { request: (callback) => scope.requestAnimationFrame(callback), cancel: (handle) => scope.cancelAnimationFrame(handle) },
    });
    const draw = painter.draw.bind(painter);
    painter.draw = (dt) => {
      const started = performance.now();
      draw(dt);
      draws.push(performance.now() - started);
    };
  } else if (message.type === 'report') {
    scope.postMessage({ type: 'draws', draws });
    draws = [];
  } else painter?.take(message);
};
