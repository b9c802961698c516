import { describe, expect, it, vi } from 'vitest';
import { Channel } from './host';

describe('ordered event channel', () => {
  it.each([
    { arrivals: [0, 1, 2], delivered: [0, 1, 2] },
    { arrivals: [1, 0, 2], delivered: [0, 1, 2] },
    { arrivals: [2, 1, 0], delivered: [0, 1, 2] },
    { arrivals: [0, 0, 1], delivered: [0, 1] },
  ])('arrivals $arrivals reach the handler as $delivered', ({ arrivals, delivered }) => {
    const seen: number[] = [];
    const channel = new Channel<number>((n) => seen.push(n));
    for (const index of arrivals) channel.receive(index, index);
    expect(seen).toEqual(delivered);
  });

  it('ends at the end marker whether it comes before or after the last message', () => {
    const before = new Channel<number>(() => {});
    before.receive(0, 0);
    before.end(2);
    expect(before.ended).toBe(false);
    before.receive(1, 1);
    expect(before.ended).toBe(true);

    const after = new Channel<number>(() => {});
    after.receive(0, 0);
    after.end(1);
    expect(after.ended).toBe(true);
  });

  it('keeps delivering after a handler throws', () => {
    const seen: number[] = [];
    const errors = vi.spyOn(console, 'error').mockImplementation(() => {});
    const channel = new Channel<number>((n) => {
      seen.push(n);
      if (n === 0) throw new Error('boom');
    });
    channel.receive(1, 1);
    channel.receive(0, 0);
    expect(seen).toEqual([0, 1]);
    expect(errors).toHaveBeenCalledOnce();
    errors.mockRestore();
  });
});
