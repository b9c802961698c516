import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { handoffFrames, TICK_MS } from './handoff';

beforeEach(() => vi.useFakeTimers());
afterEach(() => vi.useRealTimers());

describe('handing frames to the page', () => {
  it('sends a frame only after a tick that drew, and one at a time until the page has shown it', () => {
    let drawn = 0;
    let pictures = 0;
    const canvas = { transferToImageBitmap: () => ({ picture: ++pictures }) } as unknown as OffscreenCanvas;
    const sent: unknown[] = [];
    const page = { postMessage: (message: { bitmap: unknown }) => sent.push(message.bitmap) } as unknown as DedicatedWorkerGlobalScope;
    const handoff = handoffFrames(canvas, () => drawn, page);
    // The painter's cadence: it asks every tick and draws on some of them.
    const draws = [false, true, true, false, true, true];
    let tick = 0;
    const loop = () => {
      handoff.frames.request(() => {
        if (draws[tick++]) drawn++;
        if (tick < draws.length) loop();
      });
    };
    loop();
    vi.advanceTimersByTime(TICK_MS * 3);
    // The second tick drew and sent; the third drew while that frame was still on its way.
    expect(sent).toEqual([{ picture: 1 }]);
    handoff.shown();
    vi.advanceTimersByTime(TICK_MS * 3);
    expect(sent).toEqual([{ picture: 1 }, { picture: 2 }]);
  });
});
