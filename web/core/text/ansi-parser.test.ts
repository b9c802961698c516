import { describe, expect, it } from 'vitest';
import fc from 'fast-check';
import { AnsiParser, MAX_PENDING_ESCAPE } from './ansi-parser';
import { defaultStyle, runsText, type AnsiColor, type StyledRun, type TextStyle } from './styles';

const E = '\x1b';
const pal = (index: number): AnsiColor => ({ kind: 'palette', index });
const rgb = (r: number, g: number, b: number): AnsiColor => ({ kind: 'rgb', value: r * 65536 + g * 256 + b });
const style = (over: Partial<TextStyle>): TextStyle => ({ ...defaultStyle(), ...over });
const plain = defaultStyle();

function parse(...pieces: string[]): StyledRun[] {
  const parser = new AnsiParser();
  return pieces.flatMap((piece) => parser.feed(piece));
}

/** The style after feeding the pieces. */
function styleAfter(...pieces: string[]): TextStyle {
  const parser = new AnsiParser();
  for (const piece of pieces) parser.feed(piece);
  return parser.style;
}

describe('AnsiParser runs', () => {
  it.each([
    {
      name: 'bold red then reset',
      input: [`${E}[1;31mRed${E}[0m plain`],
      runs: [
        { text: 'Red', style: style({ bold: true, fg: pal(1) }) },
        { text: ' plain', style: plain },
      ],
    },
    { name: 'CR dropped, LF kept', input: ['a\rb\nc'], runs: [{ text: 'ab\nc', style: plain }] },
    { name: 'TAB and DEL stay, BEL, NUL and backspace go', input: ['a\tb\x7fc\x07\x00\bd'], runs: [{ text: 'a\tb\x7fcd', style: plain }] },
    { name: 'CSI other than SGR vanishes', input: [`x${E}[2Jy`], runs: [{ text: 'xy', style: plain }] },
    { name: 'OSC ended by BEL vanishes', input: [`x${E}]0;title\x07y`], runs: [{ text: 'xy', style: plain }] },
    { name: 'OSC ended by ESC backslash vanishes', input: [`x${E}]0;ti${E}Xtle${E}\\y`], runs: [{ text: 'xy', style: plain }] },
    { name: 'ESC ( B leaves B', input: [`${E}(B`], runs: [{ text: 'B', style: plain }] },
    { name: 'a broken-off CSI swallows its breaking character', input: [`a${E}[12\nb`], runs: [{ text: 'ab', style: plain }] },
    { name: 'SGR split across pieces', input: [`${E}[3`, '1mX'], runs: [{ text: 'X', style: style({ fg: pal(1) }) }] },
    {
      name: 'lone ESC at the end of a piece',
      input: ['a', E, '[1mb'],
      runs: [
        { text: 'a', style: plain },
        { text: 'b', style: style({ bold: true }) },
      ],
    },
    {
      name: 'an SGR that changes nothing still splits',
      input: [`a${E}[39mb`],
      runs: [
        { text: 'a', style: plain },
        { text: 'b', style: plain },
      ],
    },
    { name: 'astral characters are two units of text', input: ['😀'], runs: [{ text: '😀', style: plain }] },
  ])('$name', ({ input, runs }) => {
    expect(parse(...input)).toEqual(runs);
  });

  it('throws an unfinished escape of 64 units or more away with the rest of the piece', () => {
    const parser = new AnsiParser();
    expect(parser.feed(`shown${E}]` + 'x'.repeat(70))).toEqual([{ text: 'shown', style: plain }]);
    expect(parser.pending).toBe('');
    expect(parser.feed('next')).toEqual([{ text: 'next', style: plain }]);
  });

  it('holds an unfinished escape of 63 units', () => {
    const parser = new AnsiParser();
    const escape = `${E}]` + 'x'.repeat(MAX_PENDING_ESCAPE - 3);
    expect(parser.feed(escape)).toEqual([]);
    expect(parser.pending).toBe(escape);
  });

  it('gives each run a copy of the style that later escapes never change, with colours that cannot change', () => {
    const parser = new AnsiParser();
    const [run] = parser.feed(`${E}[38;5;20mx`);
    parser.feed(`${E}[1;31m`);
    expect(run.style).toEqual(style({ fg: pal(20) }));
    expect(run.style).not.toBe(parser.style);
    expect(() => {
      (run.style.fg as { index: number }).index = 7;
    }).toThrow(TypeError);
    expect(parser.feed('y')[0].style).toEqual(style({ fg: pal(1), bold: true }));
  });

  it('keeps the style across pieces until reset', () => {
    const parser = new AnsiParser();
    parser.feed(`${E}[1m${E}[3`);
    parser.reset();
    expect(parser.style).toEqual(plain);
    expect(parser.feed('1mX')).toEqual([{ text: '1mX', style: plain }]);
  });
});

describe('SGR codes', () => {
  it.each([
    { params: '', style: plain, name: 'empty resets' },
    { params: ';1', style: style({ bold: true }), name: 'empty field then bold' },
    { params: '38;5;300', style: style({ fg: pal(255) }), name: '256-colour index clamped' },
    { params: '38:5:196', style: style({ fg: pal(196) }), name: 'colon 256-colour' },
    { params: '38;2;10;20;300', style: style({ fg: rgb(10, 20, 255) }), name: 'true colour clamped' },
    { params: '38:2:10:20:30', style: style({ fg: rgb(10, 20, 30) }), name: 'five-field colon true colour' },
    { params: '38:2::10:20:30', style: style({ fg: rgb(10, 20, 30) }), name: 'colon true colour, empty colour space' },
    { params: '48:2::1:2:3;1', style: style({ bg: rgb(1, 2, 3), bold: true }), name: 'colon true background then more' },
    { params: '48;2;;10;20', style: style({ bg: rgb(0, 10, 20) }), name: 'semicolon form reads the empty field as red 0' },
    { params: '38;5;-4', style: style({ fg: pal(0) }), name: 'negative index clamps to 0' },
    { params: '1;38;5', style: style({ bold: true }), name: 'extended colour too short' },
    { params: '38;9;1;4', style: plain, name: 'unknown selector ends processing' },
    { params: '4;1;2;3;7', style: style({ underline: true, bold: true, dim: true, italic: true, inverse: true }), name: 'flags on' },
    { params: '1;2;3;4;7;22;23;24;27', style: plain, name: 'flags off' },
    { params: '31;42;39;49', style: plain, name: 'colours to default' },
    { params: '92;103', style: style({ fg: pal(10), bg: pal(11) }), name: 'bright colours' },
    { params: '37;47', style: style({ fg: pal(7), bg: pal(7) }), name: 'last low colours' },
    { params: '5;8;9;53;?1', style: plain, name: 'unknown codes ignored' },
    { params: '31.5;1.0;4:2.5', style: style({ bold: true }), name: 'fractional codes match nothing' },
    { params: '38;5;3.7', style: style({ fg: pal(3) }), name: 'a fractional index is cut to a whole one' },
    { params: '4:3', style: style({ underline: true }), name: 'curly underline' },
    { params: '4:0', style: plain, name: 'underline sub-parameter off' },
    { params: '3;4:0;1', style: style({ italic: true, bold: true }), name: '4:0 resets only the underline' },
    { params: '4:9', style: plain, name: 'unknown underline style ignored' },
  ])('$name ($params)', ({ params, style: expected }) => {
    expect(styleAfter(`${E}[${params}m`)).toEqual(expected);
  });

  it('turns underline off with 4:0 after it was on', () => {
    expect(styleAfter(`${E}[4m`, `${E}[4:0m`).underline).toBe(false);
  });
});

// Tokens whose escapes are all shorter than the carry limit.
const sgrParam = fc.oneof(fc.nat({ max: 300 }).map(String), fc.constantFrom('', '38', '48', '5', '2', 'x'));
const sgr = fc.array(sgrParam, { maxLength: 8 }).chain((fields) => fc.constantFrom(';', ':').map((sep) => `${E}[${fields.join(sep)}m`));
const textToken = fc.string({
  unit: fc.oneof(fc.constantFrom('a', ' ', '\n', '\t', '\r', '\x07', '[', 'm', '\x7f', 'é'), fc.string({ unit: 'grapheme', maxLength: 1 })),
  maxLength: 6,
});
const token = fc.oneof(
  { weight: 4, arbitrary: textToken },
  { weight: 3, arbitrary: sgr },
  { weight: 1, arbitrary: fc.constantFrom(`${E}[2J`, `${E}[?25h`, `${E}]0;t\x07`, `${E}]x${E}y${E}\\`, `${E}(B`, `${E}P`, `${E}[1\n`) },
);
const unfinished = fc.constantFrom('', E, `${E}[`, `${E}[38;5`, `${E}]0;ti`, `${E}]0;ti${E}`);
const transcript = fc.tuple(fc.array(token, { maxLength: 30 }), unfinished).map(([tokens, tail]) => tokens.join('') + tail);

/** Runs with neighbours of equal style joined. */
function merged(runs: StyledRun[]): StyledRun[] {
  const out: StyledRun[] = [];
  for (const run of runs) {
    const last = out[out.length - 1];
    if (last && JSON.stringify(last.style) === JSON.stringify(run.style)) last.text += run.text;
    else out.push({ text: run.text, style: run.style });
  }
  return out;
}

describe('AnsiParser on any input', () => {
  it('gives the same merged runs however the input is split in two', () => {
    fc.assert(
      fc.property(transcript, fc.nat(), (text, cut) => {
        const at = cut % (text.length + 1);
        const whole = new AnsiParser();
        const split = new AnsiParser();
        const wholeRuns = whole.feed(text);
        const splitRuns = [...split.feed(text.slice(0, at)), ...split.feed(text.slice(at))];
        expect(merged(splitRuns)).toEqual(merged(wholeRuns));
        expect(split.style).toEqual(whole.style);
        expect(split.pending).toBe(whole.pending);
      }),
      { numRuns: 2000 },
    );
  });

  it('never throws, keeps no control character but LF and TAB, and holds at most 63 units', () => {
    const anyText = fc.string({
      unit: fc.oneof(
        fc.constantFrom(E, '[', ']', ';', ':', '.', 'm', '\\', '\x07', '5', '2', '38', '4'),
        fc.string({ unit: 'binary', maxLength: 1 }),
      ),
      maxLength: 200,
    });
    fc.assert(
      fc.property(fc.array(anyText, { maxLength: 5 }), (pieces) => {
        const parser = new AnsiParser();
        for (const piece of pieces) {
          const runs = parser.feed(piece);
          expect(parser.pending.length).toBeLessThan(MAX_PENDING_ESCAPE);
          for (const run of runs) expect(run.text).not.toBe('');
          expect(runsText(runs)).not.toMatch(/[\x00-\x08\x0b-\x1f]/);
          for (const color of [parser.style.fg, parser.style.bg]) {
            if (color === null) continue;
            const value = color.kind === 'palette' ? color.index : color.value;
            expect(Number.isInteger(value) && value >= 0 && value <= (color.kind === 'palette' ? 255 : 0xffffff)).toBe(true);
          }
        }
      }),
    );
  });
});
