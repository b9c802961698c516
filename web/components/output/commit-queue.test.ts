import { describe, expect, it } from 'vitest';
import { CommitQueue } from './commit-queue';

/** Stand-ins for line elements: the queue only passes them on. */
const lines = (...names: string[]) => names.map((name) => ({ name }) as unknown as HTMLElement);
const named = (element: HTMLElement) => (element as unknown as { name: string }).name;

function queue(): { q: CommitQueue; delivered: string[] } {
  const delivered: string[] = [];
  return { q: new CommitQueue((element, kind) => delivered.push(`${named(element)}:${kind}`)), delivered };
}

describe('the commit queue', () => {
  it('delivers lines in the order their places were taken, whatever order they are decided in', () => {
    const [a, b, c, d] = lines('a', 'b', 'c', 'd');
    const cases: [string, (q: CommitQueue) => void, string[]][] = [
      [
        'held and decided at once, one after another',
        (q) => [a, b].forEach((line) => (q.hold(line, 'mud'), q.settle(line, false))),
        ['a:mud', 'b:mud'],
      ],
      [
        'a line committed while one is being decided',
        (q) => (q.hold(a, 'mud'), q.commit(b, 'system'), q.settle(a, false)),
        ['a:mud', 'b:system'],
      ],
      [
        'a deferred line, then others held and committed',
        (q) => (q.hold(a, 'mud'), q.hold(b, 'mud'), q.settle(b, false), q.commit(c, 'system'), q.settle(a, false)),
        ['a:mud', 'b:mud', 'c:system'],
      ],
      [
        'a dropped line while others wait behind it',
        (q) => (q.hold(a, 'mud'), q.commit(b, 'system'), q.settle(a, true), q.hold(c, 'mud'), q.settle(c, true), q.commit(d, 'mud')),
        ['b:system', 'd:mud'],
      ],
    ];
    for (const [name, steps, expected] of cases) {
      const { q, delivered } = queue();
      steps(q);
      expect(delivered, name).toEqual(expected);
    }
  });

  it('holds back every later line until a deferred one is decided', () => {
    const { q, delivered } = queue();
    const [a, b] = lines('a', 'b');
    q.hold(a, 'mud');
    q.commit(b, 'mud');
    expect(delivered).toEqual([]);
    q.settle(a, false);
    expect(delivered).toEqual(['a:mud', 'b:mud']);
  });
});
