// @vitest-environment happy-dom
import { describe, expect, it } from 'vitest';
import { noEffects, WHOLE_LINE, type HighlightSpan, type TextSubstitution } from '../../core/automation/line-effects';
import { applyLineEffects, domLinePainter, insertText, replaceRange, wrapRange } from './line-paint';

/** A line of spans, one per piece, as the view builds game lines. */
function line(...pieces: string[]): HTMLDivElement {
  const element = document.createElement('div');
  for (const piece of pieces) {
    const span = document.createElement('span');
    span.textContent = piece;
    element.appendChild(span);
  }
  return element;
}

/** The line as text, painted ranges marked [colour|text]. */
function shown(element: Node): string {
  let out = '';
  for (const child of element.childNodes) {
    if (child.nodeType === Node.TEXT_NODE) out += (child as Text).data;
    else {
      const style = (child as HTMLElement).getAttribute('style');
      out += style ? `[${style}|${shown(child)}]` : shown(child);
    }
  }
  return out;
}

describe('wrapRange', () => {
  it.each<[string, string[], number, number, string]>([
    ['inside one span', ['An orc arrives.'], 3, 6, 'An [color: #ff0000;|orc] arrives.'],
    ['across spans', ['An o', 'rc arr', 'ives.'], 3, 6, 'An [color: #ff0000;|o][color: #ff0000;|rc] arrives.'],
    ['the whole text', ['orc'], 0, 3, '[color: #ff0000;|orc]'],
    ['an empty range', ['orc'], 1, 1, 'orc'],
    ['past the end', ['orc'], 5, 9, 'orc'],
  ])('%s', (_, pieces, start, end, expected) => {
    const element = line(...pieces);
    wrapRange(element, start, end, { fg: '#ff0000', bg: '' });
    expect(shown(element)).toBe(expected);
    expect(element.textContent).toBe(pieces.join(''));
  });

  it.each<[string, string, string]>([
    ['a palette slot', 'var(--ansi-12)', '[color: var(--ansi-12);|orc]'],
    ['a short colour', '#f00', 'orc'],
    ['a colour with more style', '#ff0000; background: url(x)', 'orc'],
    ['a slot out of the palette', 'var(--ansi-16)', 'orc'],
    ['another variable', 'var(--accent)', 'orc'],
    ['a named colour', 'red', 'orc'],
  ])('paints %s only when it is a colour it knows', (_, colour, expected) => {
    const element = line('orc');
    wrapRange(element, 0, 3, { fg: colour, bg: '' });
    expect(shown(element)).toBe(expected);
  });

  it('nests a later wrap inside an earlier one, so the later colour shows', () => {
    const element = line('An orc arrives.');
    wrapRange(element, 0, 15, { fg: '#111111', bg: '' });
    wrapRange(element, 3, 6, { fg: '#222222', bg: '#333333' });
    expect(shown(element)).toBe('[color: #111111;|An [color: #222222; background: #333333;|orc] arrives.]');
  });
});

describe('replaceRange', () => {
  it.each<[string, string[], number, number, string, string]>([
    ['inside one span', ['An orc arrives.'], 3, 6, 'ogre', 'An ogre arrives.'],
    ['across spans, into the first', ['An o', 'rc arr', 'ives.'], 3, 10, 'X', 'An Xives.'],
    ['with markup-like text, kept as text', ['An orc.'], 3, 6, '<b>&amp;</b>', 'An <b>&amp;</b>.'],
    ['an empty range', ['orc'], 1, 1, 'X', 'orc'],
    ['outside the text', ['orc'], 3, 5, 'X', 'orc'],
  ])('%s', (_, pieces, start, end, text, expected) => {
    const element = line(...pieces);
    replaceRange(element, start, end, text);
    expect(element.textContent).toBe(expected);
    expect(element.querySelector('b')).toBeNull();
  });
});

describe('insertText', () => {
  const spans = (element: HTMLElement) => [...element.children].map((span) => `[${span.textContent}]`).join('');

  it.each<[string, string[], number, string]>([
    ['inside one span', ['An orc.'], 3, '[An Xorc.]'],
    ['at the start', ['orc'], 0, '[Xorc]'],
    ['at the end', ['orc'], 3, '[orcX]'],
    ['between two spans, into the later', ['ab', 'cd'], 2, '[ab][Xcd]'],
    ['outside the text', ['orc'], 4, '[orc]'],
  ])('%s', (_, pieces, at, expected) => {
    const element = line(...pieces);
    insertText(element, at, 'X');
    expect(spans(element)).toBe(expected);
  });

  it('puts text where a replace emptied a span into that span, keeping its colours', () => {
    const element = line('a ', 'foo', ' b');
    replaceRange(element, 2, 5, '');
    insertText(element, 2, 'X');
    expect(spans(element)).toBe('[a ][X][ b]');
  });
});

describe('applyLineEffects', () => {
  function paint(pieces: string[], highlights: HighlightSpan[], substitutions: TextSubstitution[] = []): HTMLDivElement {
    const element = line(...pieces);
    applyLineEffects(element, { ...noEffects(), highlights, substitutions });
    return element;
  }

  it('colours a whole line: background on the line, text colour around it', () => {
    const element = paint(['An ', 'orc'], [{ start: WHOLE_LINE, end: WHOLE_LINE, fg: '#00ff00', bg: '#001100' }]);
    expect(element.style.background).toBe('#001100');
    expect(shown(element)).toBe('[color: #00ff00;|An ][color: #00ff00;|orc]');
  });

  it('leaves the line background alone for a colour it does not know', () => {
    const element = paint(['orc'], [{ start: WHOLE_LINE, end: WHOLE_LINE, fg: '', bg: 'url(x)' }]);
    expect(element.getAttribute('style')).toBeNull();
  });

  it('substitutes from the last to the first, so earlier offsets stay right', () => {
    const element = paint(
      ['A big orc ', 'arrives.'],
      [{ start: 6, end: 9, fg: '#ff0000', bg: '' }],
      [
        { start: 2, end: 5, text: 'huge' },
        { start: 10, end: 17, text: 'comes' },
      ],
    );
    expect(element.textContent).toBe('A huge orc comes.');
    expect(shown(element)).toBe('A huge [color: #ff0000;|orc] comes.');
  });
});

describe("the tab's painter", () => {
  it('keeps the spaces of a line whose changed text would collapse them, and only then', () => {
    const cases: [string, (element: HTMLDivElement) => void, string, boolean][] = [
      ['a word for a word', (e) => domLinePainter.replaceRange(e, 2, 5, 'large'), 'A large orc', false],
      ['a word taken out', (e) => domLinePainter.replaceRange(e, 2, 5, ''), 'A  orc', true],
      ['spaces put in', (e) => domLinePainter.insertText(e, 5, '  '), 'A big   orc', true],
      [
        'effects that substitute',
        (e) => domLinePainter.applyLineEffects(e, { ...noEffects(), substitutions: [{ start: 1, end: 2, text: '   ' }] }),
        'A   big orc',
        true,
      ],
      [
        'effects that only colour',
        (e) => domLinePainter.applyLineEffects(e, { ...noEffects(), highlights: [{ start: 0, end: 1, fg: '#ff0000', bg: '' }] }),
        'A big orc',
        false,
      ],
    ];
    for (const [what, change, text, kept] of cases) {
      const element = line('A big ', 'orc');
      element.className = 'line';
      change(element);
      expect(element.textContent, what).toBe(text);
      expect(element.classList.contains('keep-spaces'), what).toBe(kept);
    }
  });
});
