// @vitest-environment happy-dom
import { expect, it, vi } from 'vitest';
import { taskClock } from './slice-queue';

it('gives each later job a task of its own in a page, in order, through messages to the window', async () => {
  const log: string[] = [];
  const ticks = vi.spyOn(window, 'postMessage');
  taskClock.later(() => log.push('a'));
  taskClock.later(() => log.push('b'));
  expect(log).toEqual([]);
  expect(ticks).toHaveBeenCalledTimes(2);
  await vi.waitFor(() => expect(log).toEqual(['a', 'b']));
});
