import { describe, expect, it } from 'vitest';
import { KeptLines } from './kept-lines';

/** Lines as data and lines that keep their element, in order; a piece is a style and an end here. */
function kept(): KeptLines<{ id: string }> {
  const lines = new KeptLines<{ id: string }>();
  lines.addData('ab cd', 10, [99, 7, 2, 8, 5], 1);
  lines.addOwn({ id: 'own 1' });
  lines.addData('', 20, [], 0);
  lines.addOwn({ id: 'own 2' });
  lines.addData('efg', 30, [9, 3], 0);
  lines.seal();
  return lines;
}

function pieces(lines: KeptLines<{ id: string }>, index: number): number[] {
  const into: number[] = [];
  lines.copyPieces(index, into);
  return into;
}

describe('lines kept as data', () => {
  it('gives back each line as it was added', () => {
    const lines = kept();
    expect(lines.count).toBe(5);
    expect([0, 2, 4].map((i) => [lines.textOf(i), lines.lengthOf(i), lines.timeOf(i), pieces(lines, i)])).toEqual([
      ['ab cd', 5, 10, [7, 2, 8, 5]],
      ['', 0, 20, []],
      ['efg', 3, 30, [9, 3]],
    ]);
    expect([0, 1, 2, 3, 4].map((i) => lines.own(i)?.id ?? null)).toEqual([null, 'own 1', null, 'own 2', null]);
  });

  it('reads every line right when lines come after it was read (a chunk still being written)', () => {
    const lines = kept();
    lines.addData('hi', 40, [6, 2], 0);
    lines.seal();
    lines.seal();
    expect([0, 4, 5].map((i) => [lines.textOf(i), pieces(lines, i)])).toEqual([
      ['ab cd', [7, 2, 8, 5]],
      ['efg', [9, 3]],
      ['hi', [6, 2]],
    ]);
  });

  it('reads lengths, times and pieces of lines not sealed yet, and a chunk of data lines only keeps no element', () => {
    const lines = new KeptLines<{ id: string }>();
    lines.addData('one', 1, [4, 3], 0);
    lines.addData('three', 2, [5, 5], 0);
    expect([lines.lengthOf(1), lines.timeOf(1), pieces(lines, 1)]).toEqual([5, 2, [5, 5]]);
    lines.seal();
    expect([lines.textOf(0), lines.textOf(1), lines.own(1), [...lines.owned()]]).toEqual(['one', 'three', null, []]);
  });

  it.each([
    ['the first', 'own 1', ['own 2']],
    ['the second', 'own 2', ['own 1']],
  ])('keeps every other line right when %s line kept by its element is removed', (_which, id, left) => {
    const lines = kept();
    const own = [lines.own(1)!, lines.own(3)!].find((element) => element.id === id)!;
    expect(lines.remove(own)).toBe(true);
    expect(lines.remove(own)).toBe(false);
    expect(lines.count).toBe(4);
    const texts = [0, 1, 2, 3].map((i) => lines.own(i)?.id ?? lines.textOf(i));
    expect(texts).toEqual(id === 'own 1' ? ['ab cd', '', ...left, 'efg'] : ['ab cd', ...left, '', 'efg']);
    expect(pieces(lines, 3)).toEqual([9, 3]);
    expect(lines.timeOf(3)).toBe(30);
  });
});
