import { describe, expect, it } from 'vitest';
import { Grid, rgb } from './grid';

describe('Grid.put', () => {
  it.each([
    ['a dim colour keeps its alpha', rgb(40, 40, 40), 0.3, 1, 0.3],
    ['alpha is capped at 0.62', rgb(40, 40, 40), 0.9, 1, 0.62],
    ['the gain strengthens it up to the cap', rgb(40, 40, 40), 0.2, 2, 0.4],
    ['white is held to 104 over its luma', rgb(255, 255, 255), 0.6, 1, 104 / 255],
  ])('%s', (_, colour, alpha, gain, stored) => {
    const grid = new Grid(4, 3, gain);
    grid.put(1, 1, '*', colour, alpha);
    expect(grid.a[4 + 1]).toBeCloseTo(stored, 5);
    expect(String.fromCodePoint(grid.ch[5])).toBe('*');
  });

  it('rounds the place, and ignores cells outside and alpha of 0 or less', () => {
    const grid = new Grid(4, 3);
    grid.put(1.4, 0.6, 'x', 1, 0.5);
    for (const [c, r, a] of [
      [-1, 0, 0.5],
      [4, 0, 0.5],
      [0, 3, 0.5],
      [2, 2, 0],
      [2, 2, -1],
      [2, 2, Number.NaN],
    ])
      grid.put(c, r, 'y', 1, a);
    expect([...grid.ch].map((code) => (code ? String.fromCodePoint(code) : '.')).join('')).toBe('.....x......');
  });

  it('writes text without its blanks and marks stars', () => {
    const grid = new Grid(6, 1);
    grid.put(1, 0, 'k', 1, 0.5);
    grid.text(0, 0, 'a c', 1, 0.5);
    grid.star(5, 0, '+', 1, 0.5);
    expect([...grid.ch].map((code) => (code ? String.fromCodePoint(code) : '.')).join('')).toBe('akc..+');
    expect([...grid.isStar]).toEqual([0, 0, 0, 0, 0, 1]);
  });
});
