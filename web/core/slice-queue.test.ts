import { describe, expect, it, vi } from 'vitest';
import { fakeSlices } from '../../tests/fixtures/slice-fakes';

describe('the slice queue', () => {
  it.each([
    { costs: [1, 1, 1, 1, 1, 1, 1, 1, 1], slices: [['0', '1', '2', '3'], ['4', '5', '6', '7'], ['8']] },
    {
      costs: [3, 3, 3, 3],
      slices: [
        ['0', '1'],
        ['2', '3'],
      ],
    },
    // A job longer than the budget still gets a slice of its own, so the queue always moves.
    { costs: [10, 10, 1], slices: [['0'], ['1'], ['2']] },
    { costs: [0.5], slices: [['0']] },
  ])('works through jobs costing $costs ms in slices of at most 4 ms: $slices', ({ costs, slices }) => {
    const fake = fakeSlices();
    const log: string[] = [];
    costs.forEach((ms, i) => fake.queue.add(fake.job(log, String(i), ms)));
    // Nothing runs inside `add`: the batch is queued whole first.
    expect(log).toEqual([]);
    const seen: string[][] = [];
    while (fake.task()) seen.push(log.splice(0));
    expect(seen).toEqual(slices);
    expect(fake.queue.length).toBe(0);
  });

  it.each([
    { elsewhere: [0, 0, 0], slices: [4, 4, 4] },
    // After a heavy frame a slice may take as long as the frame did, up to 12 ms.
    { elsewhere: [0, 10, 2], slices: [4, 10, 4] },
    { elsewhere: [0, 30, 0], slices: [4, 12, 4] },
    // The first slice after the queue was idle gets the plain budget, however long the page was idle.
    { elsewhere: [500, 0, 0], slices: [4, 4, 4] },
  ])('gives slices $slices ms after $elsewhere ms of other work before each', ({ elsewhere, slices }) => {
    const fake = fakeSlices();
    const log: string[] = [];
    for (let i = 0; i < 40; i++) fake.queue.add(fake.job(log, 'x', 1));
    const seen: number[] = [];
    for (const ms of elsewhere) {
      fake.elsewhere(ms);
      fake.task();
      seen.push(log.splice(0).length);
    }
    expect(seen).toEqual(slices);
  });

  it('runs jobs added while it works after the ones queued before them', () => {
    const fake = fakeSlices();
    const log: string[] = [];
    fake.queue.add(() => {
      log.push('a');
      fake.queue.add(() => log.push('c'));
    });
    fake.queue.add(() => log.push('b'));
    while (fake.task());
    expect(log).toEqual(['a', 'b', 'c']);
  });

  it('goes on after a job throws', () => {
    const fake = fakeSlices();
    const errors = vi.spyOn(console, 'error').mockImplementation(() => {});
    const log: string[] = [];
    fake.queue.add(() => {
      throw new Error('broken');
    });
    fake.queue.add(() => log.push('after'));
    while (fake.task());
    expect(log).toEqual(['after']);
    expect(errors).toHaveBeenCalledOnce();
    errors.mockRestore();
  });

  it('settles only once everything queued before has run, and asks for no task when idle', async () => {
    const fake = fakeSlices();
    const log: string[] = [];
    for (let i = 0; i < 6; i++) fake.queue.add(fake.job(log, String(i), 2));
    let settled = false;
    void fake.queue.settled().then(() => (settled = true));
    fake.queue.add(fake.job(log, 'later', 2));
    fake.task();
    await Promise.resolve();
    expect(settled).toBe(false);
    while (fake.task());
    await Promise.resolve();
    expect(settled).toBe(true);
    expect(log.at(-1)).toBe('later');
    expect(fake.tasks).toBe(0);
  });

  it('runs a job split with follow-ups before the jobs queued after it, in their order, and at once outside a job', () => {
    const fake = fakeSlices();
    const log: string[] = [];
    fake.queue.add(() => {
      log.push('read');
      for (const piece of ['p1', 'p2', 'p3']) fake.queue.follow(fake.job(log, piece, 3));
    });
    fake.queue.add(() => log.push('next read'));
    while (fake.task());
    expect(log).toEqual(['read', 'p1', 'p2', 'p3', 'next read']);
    fake.queue.follow(() => log.push('direct'));
    expect(log.at(-1)).toBe('direct');
  });

  it('keeps its order over many slices and compactions', () => {
    const fake = fakeSlices(1);
    const log: string[] = [];
    for (let i = 0; i < 5000; i++) fake.queue.add(fake.job(log, String(i), i % 3 === 0 ? 0.4 : 0.1));
    let slices = 0;
    while (fake.task()) {
      slices += 1;
      if (slices % 7 === 0) for (let j = 0; j < 50; j++) fake.queue.add(fake.job(log, `x${slices}.${j}`, 0.1));
    }
    const numbers = log.filter((name) => !name.startsWith('x')).map(Number);
    expect(numbers).toEqual(Array.from({ length: 5000 }, (_, i) => i));
    expect(log.length).toBe(5000 + 50 * Math.floor(slices / 7));
  });
});
