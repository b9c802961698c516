import { describe, expect, it } from 'vitest';
import { eachWord, WordMemory } from './words';

const WORD = /[\p{L}][\p{L}\p{N}'-]{2,}/gu;

function scanned(text: string): string[] {
  const words: string[] = [];
  eachWord(text, (start, end) => words.push(text.slice(start, end)));
  return words;
}

describe('eachWord', () => {
  it.each([
    ['A sword lies here.', ['sword', 'lies', 'here']],
    ["can't stop, cat-like 42", ["can't", 'stop', 'cat-like']],
    ['9abc -xyz ab ox', ['abc', 'xyz']],
    ["a1b2 'tis x'-", ['a1b2', 'tis', "x'-"]],
    ['Café naïve', ['Café', 'naïve']],
    ['cafe\u0301 okay', ['cafe', 'okay']],
    ['東京都 に', ['東京都']],
    ['\u{1D49C}\u{1D49E}x \u{1F600}ab\u{1F600}abc', ['\u{1D49C}\u{1D49E}x', 'abc']],
    ['ab\uD800cd \uDC00xyz', ['xyz']],
    ['ab٣٤ ٣abc', ['ab٣٤', 'abc']],
    ['', []],
  ])('%j gives %j', (text, expected) => {
    expect(scanned(text)).toEqual(expected);
    expect(scanned(text)).toEqual(text.match(WORD) ?? []);
  });

  it('finds what the word pattern finds in text made of awkward characters', () => {
    const alphabet = ['a', 'Z', 'é', '東', '\u{1D49C}', '\u{1F600}', '1', '٣', "'", '-', ' ', '.', '\u0301', '\uD800', '\uDC00', '\u00A0'];
    let seed = 7;
    const next = () => (seed = (seed * 1103515245 + 12345) % 2147483648);
    for (let round = 0; round < 3000; round++) {
      let text = '';
      for (let i = next() % 24; i > 0; i--) text += alphabet[next() % alphabet.length];
      expect(scanned(text), JSON.stringify(text)).toEqual(text.match(WORD) ?? []);
    }
  });
});

describe('WordMemory', () => {
  it('keeps words whose characters hash alike apart, each once', () => {
    // "Aa" and "BB" have the same hash of their units, and so does every word they begin.
    const memory = new WordMemory();
    memory.remember('AaX BBX');
    memory.remember('BBX AaX AaXe');
    expect(memory.completions('a', [])).toEqual(['AaXe', 'AaX']);
    expect(memory.completions('b', [])).toEqual(['BBX']);
  });
});
