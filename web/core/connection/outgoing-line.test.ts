import { describe, expect, it } from 'vitest';
import { cleanLine, encodeLine, foldToAscii, frameLine, lineLimit } from './outgoing-line';

describe('cleanLine', () => {
  it.each([
    ['look\r\n\r\nnorth', 'look north'],
    ['a\rb\nc', 'a b c'],
    ['say \x1b[1mhi', 'say [1mhi'],
    ['a\tb', 'a\tb'],
    ['\x00a\x07\x7fb\x1f', 'ab'],
  ])('%j becomes %j', (text, clean) => {
    expect(cleanLine(text)).toBe(clean);
  });
});

describe('foldToAscii', () => {
  it.each([
    ['café', 'cafe', false],
    ['a \u2013 b \u2014 c \u2212 d', 'a - b - c - d', false],
    ['\u201cquoted\u201d \u201elow\u201d \u2018single\u2019 \u201a', '"quoted" "low" \'single\' \'', false],
    ['5\u2032 11\u2033', '5\' 11"', false],
    ['wait\u2026', 'wait...', false],
    ['Straße', 'Strasse', false],
    ['Æsir æther Øre sø', 'AEsir aether Ore so', false],
    ['½ cup', '1/2 cup', false],
    ['no\u00a0break\u2003em\u200bzero\u3000wide', 'no break em zero wide', false],
    ['ﬁne ＡＢＣ', 'fine ABC', false],
    ['tab\tkept', 'tab\tkept', false],
    ['日本', '', true],
    ['hi 🐉!', 'hi !', true],
  ])('%j becomes %j', (text, folded, removed) => {
    expect(foldToAscii(text)).toEqual({ text: folded, removed });
  });
});

describe('lineLimit', () => {
  it.each([
    [undefined, 1000],
    [254, 254],
    [5, 16],
    [5000, 1000],
    [Number.NaN, 1000],
  ])('%s gives %i', (maxLine, limit) => {
    expect(lineLimit(maxLine)).toBe(limit);
  });
});

describe('encodeLine and frameLine', () => {
  const utf8 = (bytes: Uint8Array) => new TextDecoder().decode(bytes);

  it.each([
    { name: 'a line within the limit stays whole', text: 'a'.repeat(254), sent: 'a'.repeat(254), cut: false },
    { name: 'a 300-byte line keeps its first 254 bytes', text: 'a'.repeat(300), sent: 'a'.repeat(254), cut: true },
    { name: 'byte 254 inside a three-byte character cuts before it', text: `${'a'.repeat(253)}日本`, sent: 'a'.repeat(253), cut: true },
    { name: 'a character that ends at the limit stays', text: `${'a'.repeat(251)}日本`, sent: `${'a'.repeat(251)}日`, cut: true },
  ])('$name', ({ text, sent, cut }) => {
    const encoded = encodeLine(text, 254);
    expect(utf8(encoded.bytes)).toBe(sent);
    expect(encoded.cut).toBe(cut);
  });

  it('ends a line with CR LF and doubles every 255', () => {
    expect([...frameLine(Uint8Array.of(0x61, 255, 0x62))]).toEqual([0x61, 255, 255, 0x62, 13, 10]);
  });
});
