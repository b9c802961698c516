import { afterEach, describe, expect, it, vi } from 'vitest';
import { pagePainter } from './painter-link';
import { recordingCtx } from './painter-test-support';
import type { PainterReport } from './protocol';

afterEach(() => {
  vi.unstubAllGlobals();
});

/** A page painter whose canvas context throws at every frame's drawing, over frames the test runs. */
function brokenPagePainter() {
  const ctx = recordingCtx();
  ctx.setTransform = () => {
    throw new Error('the context is lost');
  };
  const canvas = { width: 0, height: 0, getContext: () => ctx } as unknown as HTMLCanvasElement;
  let queue: ((now: number) => void)[] = [];
  vi.stubGlobal('requestAnimationFrame', (callback: (now: number) => void) => queue.push(callback));
  vi.stubGlobal('cancelAnimationFrame', () => (queue = []));
  const reports: PainterReport[] = [];
  const link = pagePainter(canvas, false, (report) => void reports.push(report));
  const runFrames = (count: number) => {
    for (let i = 1; i <= count; i += 1) {
      const due = queue;
      queue = [];
      for (const callback of due) callback(1000 + i * 100);
    }
  };
  return { link, reports, runFrames, pending: () => queue.length };
}

describe('the page painter', () => {
  it('stops the motion and reports once when a frame throws, and asks for no frame after', () => {
    const t = brokenPagePainter();
    t.link.send({ type: 'size', width: 400, height: 104, ratio: 1 });
    t.link.send({
      type: 'room',
      key: 'night',
      ctor: 'NightSky',
      mask: 'out',
      change: 'login',
      flags: { out: true, water: false, deep: false },
    });
    expect(() => t.runFrames(3)).not.toThrow();
    expect(t.reports.filter((report) => report.type === 'failed')).toEqual([{ type: 'failed', message: 'Error: the context is lost' }]);
    expect(t.pending()).toBe(0);
    t.link.send({ type: 'dream', dream: 'blood', strength: 4 });
    expect(t.pending()).toBe(0);
  });
});
