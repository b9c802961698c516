// @vitest-environment happy-dom
import { beforeEach, describe, expect, it, vi } from 'vitest';
import { defaultStyle, paletteColor, type StyledRun } from '../../core/text/styles';
import { ATTACH_GAP_MS } from './arrivals';
import { CALM_AFTER_MS, SUMMARY_LABEL } from './flood-announcer';
import { lowerKeepingOffsets } from './find';
import type { Frames } from './frames';
import { replaceRange } from './line-paint';
import { FALLBACK_LINE_PX } from './measure';
import { loggedLine } from './logged-line';
import { CHUNK_LINES, MAX_PART_PIECES, OutputView, UNDRAWN_TRIM_LINES, UNMEASURED_ROWS } from './OutputView';
import type { LineVerdict } from '../../core/tab/tab-output';
import type { LineKind } from './types';

const plain = (text: string): StyledRun => ({ text, style: defaultStyle() });
const red = (text: string): StyledRun => ({ text, style: { ...defaultStyle(), fg: paletteColor(1) } });

/** Animation frames the test draws itself, on a clock it moves. */
class TestFrames implements Frames {
  time = 0;
  private waiting = new Map<number, () => void>();
  private timers = new Set<{ at: number; callback: () => void }>();
  private next = 1;

  request(callback: () => void): number {
    this.waiting.set(this.next, callback);
    return this.next++;
  }

  cancel(id: number): void {
    this.waiting.delete(id);
  }

  now(): number {
    return this.time;
  }

  after(ms: number, callback: () => void): () => void {
    const timer = { at: this.time + ms, callback };
    this.timers.add(timer);
    return () => this.timers.delete(timer);
  }

  /** Whether a frame is asked for now. */
  get asked(): boolean {
    return this.waiting.size > 0;
  }

  /** One frame, `ms` after the last; waits that ended by then run first. */
  draw(ms = 16): void {
    this.time += ms;
    for (const timer of [...this.timers])
      if (timer.at <= this.time) {
        this.timers.delete(timer);
        timer.callback();
      }
    const callbacks = [...this.waiting.values()];
    this.waiting.clear();
    for (const callback of callbacks) callback();
  }

  /** Frames far apart until none is asked for: everything written is then in the page. */
  settle(): void {
    for (let i = 0; i < 10 && this.waiting.size + this.timers.size > 0; i++) this.draw(1000);
  }
}

interface Harness {
  view: OutputView;
  frames: TestFrames;
  asked: string[];
  commits: [string, LineKind][];
  verdicts: Map<string, LineVerdict>;
}

function makeView(setup: (view: OutputView) => void = () => {}): Harness {
  document.body.replaceChildren();
  const asked: string[] = [];
  const commits: [string, LineKind][] = [];
  const verdicts = new Map<string, LineVerdict>();
  const frames = new TestFrames();
  const view = new OutputView(document.body, { now: () => 1_700_000_000_000, frames });
  view.onLine = (_element, text) => {
    asked.push(text);
    return verdicts.get(text);
  };
  view.onCommit = (element, kind) => commits.push([loggedLine(element).text, kind]);
  setup(view);
  return { view, frames, asked, commits, verdicts };
}

/** The pane once every frame asked for is drawn. */
function drawn(view: OutputView): HTMLElement {
  h.frames.settle();
  return view.element;
}

/** The texts of the lines shown, in order (deferred lines marked). */
function shown(view: OutputView): string[] {
  return [...drawn(view).querySelectorAll('.chunk > *')].map((line) =>
    line.classList.contains('pending') ? `(${line.textContent})` : (line.textContent ?? ''),
  );
}

function lineElement(view: OutputView, text: string): HTMLElement {
  return [...drawn(view).querySelectorAll<HTMLElement>('.chunk > .line')].find((line) => line.textContent === text)!;
}

let h: Harness;
beforeEach(() => {
  h = makeView();
});

describe('finishing game lines', () => {
  it('finishes a line only at a line feed', () => {
    h.view.write([plain('a')]);
    h.view.write([plain('b\nc')]);
    expect(h.asked).toEqual(['ab']);
    expect(h.commits).toEqual([['ab', 'mud']]);
    expect(shown(h.view)).toEqual(['ab', 'c']);
  });

  it('commits an empty line without asking', () => {
    h.view.write([plain('x\n\ny')]);
    expect(h.asked).toEqual(['x']);
    expect(h.commits).toEqual([
      ['x', 'mud'],
      ['', 'mud'],
    ]);
    expect(shown(h.view)).toEqual(['x', '', 'y']);
  });

  it('removes a gagged line, which is never committed', () => {
    h.verdicts.set('gag me', true);
    h.view.write([plain('gag me\nnext\n')]);
    expect(shown(h.view)).toEqual(['next']);
    expect(h.commits).toEqual([['next', 'mud']]);
  });

  it('keeps the runs of a line as coloured spans, one per piece', () => {
    h.view.write([plain('> '), red('alert\nsecond')]);
    const first = lineElement(h.view, '> alert');
    expect([...first.children].map((span) => [span.className, span.textContent])).toEqual([
      ['', '> '],
      ['nf1', 'alert'],
    ]);
    expect(first.getAttribute('data-t')).toBe('1700000000000');
    expect(lineElement(h.view, 'second').firstElementChild!.className).toBe('nf1');
  });

  it('an echo finishes an open prompt as one echo line without asking', () => {
    h.view.write([plain('Name? ')]);
    h.view.echo('bob');
    expect(h.asked).toEqual([]);
    expect(h.commits).toEqual([['Name? bob', 'echo']]);
    const line = lineElement(h.view, 'Name? bob');
    expect(line.lastElementChild!.className).toBe('echo');
    expect(line.lastElementChild!.getAttribute('aria-hidden')).toBe('true');
  });

  it('an empty echo (a password) only closes the open line', () => {
    h.view.write([plain('Password: ')]);
    h.view.echo('');
    h.view.echo('look', 'Other');
    expect(h.commits).toEqual([
      ['Password: ', 'echo'],
      ['look from Other', 'echo'],
    ]);
    expect(drawn(h.view).querySelector('.from')!.textContent).toBe(' from Other');
  });
});

describe('system and error lines around an open prompt', () => {
  it('system finishes the prompt first', () => {
    h.view.write([plain('HP 10> ')]);
    const line = h.view.system('Connected.');
    expect(h.asked).toEqual(['HP 10> ']);
    expect(shown(h.view)).toEqual(['HP 10> ', 'Connected.']);
    expect(h.commits).toEqual([
      ['HP 10> ', 'mud'],
      ['Connected.', 'system'],
    ]);
    expect(line.className).toBe('line system');
  });

  it.each([
    ['error', (view: OutputView) => view.error('Oops.'), 'line error', true],
    ['script', (view: OutputView) => view.script([{ text: 'Oops.', fg: '#ff0000', bg: null }]), 'line script', true],
    ['debug', (view: OutputView) => view.debug('Oops.'), 'line debug', false],
    ['system kept open', (view: OutputView) => view.system('Oops.', true), 'line system', true],
  ])('%s goes before the prompt, which stays open', (_name, add, className, committed) => {
    h.view.write([plain('HP 10> ')]);
    add(h.view);
    expect(h.asked).toEqual([]);
    expect(shown(h.view)).toEqual(['Oops.', 'HP 10> ']);
    expect(lineElement(h.view, 'Oops.').className).toBe(className);
    expect(h.commits).toEqual(committed ? [['Oops.', 'system']] : []);
    h.view.write([plain('\n')]);
    expect(h.asked).toEqual(['HP 10> ']);
  });

  it('a script text becomes one line per line feed, each with its coloured spans', () => {
    h.view.script([
      { text: 'one\n', fg: '#ff0000', bg: null },
      { text: '\nthree', fg: null, bg: 'var(--ansi-4)' },
    ]);
    expect(shown(h.view)).toEqual(['one', '', 'three']);
    const spans = drawn(h.view).querySelectorAll<HTMLElement>('.script span');
    expect([spans[0].style.color, spans[1].style.background]).toEqual(['#ff0000', 'var(--ansi-4)']);
  });

  it.each([
    ['three times in a row', (v: OutputView) => [v.error('Oops.'), v.error('Oops.'), v.error('Oops.')], ['Oops. (repeated 2 times)']],
    [
      'once more before an open prompt',
      (v: OutputView) => [v.write([plain('HP> ')]), v.error('Oops.'), v.error('Oops.')],
      ['Oops. (repeated 1 time)', 'HP> '],
    ],
    ['after another error', (v: OutputView) => [v.error('Oops.'), v.error('Ouch.'), v.error('Oops.')], ['Oops.', 'Ouch.', 'Oops.']],
    ['after a game line', (v: OutputView) => [v.error('Oops.'), v.write([plain('Hi.\n')]), v.error('Oops.')], ['Oops.', 'Hi.', 'Oops.']],
    [
      'after a script line',
      (v: OutputView) => [v.error('Oops.'), v.script([{ text: 'x', fg: null, bg: null }]), v.error('Oops.')],
      ['Oops.', 'x', 'Oops.'],
    ],
  ])('an error line repeated %s', (_name, add, lines) => {
    add(h.view);
    expect(shown(h.view)).toEqual(lines);
  });

  it('counts 9,997 repeats of an error on its one line', () => {
    for (let i = 0; i < 9998; i++) h.view.error('Lua error in script "Storm", line 1: too many tempTimers are waiting (500 at most)');
    expect(shown(h.view)).toEqual([
      'Lua error in script "Storm", line 1: too many tempTimers are waiting (500 at most) (repeated 9,997 times)',
    ]);
  });

  it.each([
    ['with nothing after it', 0, 0, true],
    ['with less than a screen after it', UNMEASURED_ROWS - 1, 0, true],
    ['pushed a screen up', UNMEASURED_ROWS, 0, false],
    ['trimmed away', 250, 100, false],
  ])('retexts a system line %s: %s', (_, after, maxLines, retexted) => {
    if (maxLines) h.view.maxLines = maxLines;
    const line = h.view.system('Reconnecting in 5 seconds…');
    h.view.write([plain('x\n'.repeat(after))]);
    expect(h.view.retext(line, 'Reconnecting now…')).toBe(retexted);
    expect(line.textContent).toBe(retexted ? 'Reconnecting now…' : 'Reconnecting in 5 seconds…');
  });
});

describe('deferred lines and the commit order', () => {
  it('holds every later commit, of every kind, until the deferred line is resolved', () => {
    h.verdicts.set('first', 'defer');
    h.view.write([plain('first\nsecond\n')]);
    h.view.echo('look');
    h.view.system('Note.');
    h.view.write([plain('third\n')]);
    expect(h.asked).toEqual(['first', 'second', 'third']);
    expect(h.commits).toEqual([]);
    expect(shown(h.view)).toEqual(['(first)', 'second', 'look', 'Note.', 'third']);
    h.view.resolve(lineElement(h.view, 'first'), false);
    expect(h.commits).toEqual([
      ['first', 'mud'],
      ['second', 'mud'],
      ['look', 'echo'],
      ['Note.', 'system'],
      ['third', 'mud'],
    ]);
    expect(shown(h.view)[0]).toBe('first');
  });

  it('drops a deferred line resolved with drop and commits the rest', () => {
    h.verdicts.set('first', 'defer');
    h.view.write([plain('first\nsecond\nthird\n')]);
    h.view.resolve(lineElement(h.view, 'first'), true);
    expect(shown(h.view)).toEqual(['second', 'third']);
    expect(h.commits).toEqual([
      ['second', 'mud'],
      ['third', 'mud'],
    ]);
  });

  it('a second deferred line keeps holding after the first resolves', () => {
    h.verdicts.set('a', 'defer').set('c', 'defer');
    h.view.write([plain('a\nb\nc\nd\n')]);
    const c = lineElement(h.view, 'c');
    h.view.resolve(lineElement(h.view, 'a'), false);
    expect(h.commits.map(([text]) => text)).toEqual(['a', 'b']);
    h.view.resolve(c, false);
    expect(h.commits.map(([text]) => text)).toEqual(['a', 'b', 'c', 'd']);
  });

  it('lines the tab adds while deciding a line are committed after it', () => {
    h.view.onLine = (_element, text) => {
      if (text === 'fast') h.view.system('Actions are sending too fast, so some were skipped.');
      return false;
    };
    h.view.write([plain('fast\n')]);
    expect(h.commits.map(([text]) => text)).toEqual(['fast', 'Actions are sending too fast, so some were skipped.']);
    expect(shown(h.view)).toEqual(['fast', 'Actions are sending too fast, so some were skipped.']);
  });

  it('keeps a line in its place when the tab reads the view while deciding it', () => {
    h.view.onLine = (_element, text) => {
      if (text === 'b') h.view.find('a', 1);
      return false;
    };
    h.view.write([plain('a\nb\nc\n')]);
    expect(shown(h.view)).toEqual(['a', 'b', 'c']);
    expect(h.commits.map(([text]) => text)).toEqual(['a', 'b', 'c']);
  });

  it('a resolve for a trimmed line still releases the lines behind it', () => {
    h.view.maxLines = 100;
    h.verdicts.set('held', 'defer');
    h.view.write([plain('held\n')]);
    const held = lineElement(h.view, 'held');
    expect(held.isConnected).toBe(true);
    h.view.write([plain('line\n'.repeat(300))]);
    h.frames.settle();
    expect(h.view.find('held', 1).total).toBe(0);
    h.view.resolve(held, false);
    expect(h.commits).toHaveLength(301);
    expect(h.commits[0]).toEqual(['held', 'mud']);
  });
});

describe('logged-only text', () => {
  it('asks about and commits detached lines, closing the open line first', () => {
    h.verdicts.set('hidden gag', true);
    h.view.write([plain('prompt> ')]);
    h.view.logOnly([plain('banner\n\nhidden gag\n'), red('tail')]);
    expect(h.asked).toEqual(['prompt> ', 'banner', 'hidden gag', 'tail']);
    expect(h.commits.map(([text]) => text)).toEqual(['prompt> ', 'banner', '', 'tail']);
    expect(shown(h.view)).toEqual(['prompt> ']);
  });
});

describe('blocks', () => {
  it('closes the open line, is never committed, and keeps its chunk from being sealed', () => {
    h.view.write([plain('before')]);
    const screen = document.createElement('div');
    screen.textContent = 'SCREEN';
    h.view.block(screen);
    h.view.write([plain('line\n'.repeat(150))]);
    expect(h.commits.map(([text]) => text).slice(0, 2)).toEqual(['before', 'line']);
    expect(screen.className).toBe('block');
    expect(screen.parentElement!.classList.contains('sealed')).toBe(false);
    expect(h.commits.some(([text]) => text === 'SCREEN')).toBe(false);
  });
});

/** A chunk's lines: those in the page, or for one kept off it, the one-row lines its height holds room for. */
function chunkLines(chunk: Element): number | string {
  return chunk.classList.contains('stowed')
    ? `${parseFloat((chunk as HTMLElement).style.height) / FALLBACK_LINE_PX} off`
    : chunk.childElementCount;
}

describe('chunks and trimming', () => {
  function lineCount(view: OutputView): number {
    return [...drawn(view).querySelectorAll('.chunk')].reduce((sum, chunk) => sum + parseFloat(String(chunkLines(chunk))), 0);
  }

  it.each([
    [10_100, 10_100],
    [10_101, 10_001],
    [10_250, 10_050],
  ])('with maxLines 10,000, %i lines leave %i', (written, left) => {
    h.view.maxLines = 10_000;
    h.view.write([plain('x\n'.repeat(written))]);
    expect(lineCount(h.view)).toBe(left);
    expect(chunkLines(drawn(h.view).querySelector('.chunk')!)).toBe('100 off');
  });

  it('trims at once when no drawing comes for a long while (a hidden window)', () => {
    h.view.maxLines = 100;
    // Lines written off the page are data there, with no element to watch: the chunks trimmed are.
    const trimmed = vi.spyOn(h.view['far'], 'forget');
    h.view.write([plain('x\n'.repeat(CHUNK_LINES + UNDRAWN_TRIM_LINES))]);
    expect(trimmed).not.toHaveBeenCalled();
    h.view.write([plain('x\n'.repeat(CHUNK_LINES + 1))]);
    expect(trimmed).toHaveBeenCalled();
  });

  it('seals every chunk but the current one, 100 lines each, and keeps only the newest screens in the page', () => {
    h.view.write([plain('x\n'.repeat(250))]);
    const chunks = [...drawn(h.view).querySelectorAll('.chunk')];
    expect(chunks.map((chunk) => [chunkLines(chunk), chunk.classList.contains('sealed')])).toEqual([
      ['100 off', true],
      ['100 off', true],
      [50, false],
    ]);
  });

  it('a line inserted before the open line of a full chunk keeps chunks at 100', () => {
    h.view.write([plain('x\n'.repeat(99) + 'prompt> ')]);
    h.view.error('Oops.');
    const chunks = [...drawn(h.view).querySelectorAll('.chunk')];
    expect(chunks.map((chunk) => chunk.childElementCount)).toEqual([99, 2]);
    expect(shown(h.view).slice(-2)).toEqual(['Oops.', 'prompt> ']);
  });
});

describe('drawing', () => {
  /** The sizes of the chunks in the page now, without drawing a frame. */
  const inPage = () => [...h.view.element.querySelectorAll('.chunk')].map(chunkLines);

  it('puts new chunks in the page at the next frame, and in a flood at most every gap, whole ones first', () => {
    h.view.write([plain('x\n'.repeat(50))]);
    expect(inPage()).toEqual([]);
    h.frames.draw(1000);
    expect(inPage()).toEqual([50]);
    h.view.write([plain('x\n'.repeat(200))]);
    h.frames.draw(16);
    expect(inPage()).toEqual([100]);
    h.frames.draw(ATTACH_GAP_MS);
    expect(inPage()).toEqual(['100 off', 100]);
    h.frames.draw(ATTACH_GAP_MS);
    expect(inPage()).toEqual(['100 off', '100 off', 50]);
  });

  it('asks for no frame while a flood waits for its gap, at once for an echo, and at the next one once it is quiet', () => {
    h.view.write([plain('x\n'.repeat(50))]);
    h.frames.draw(1000);
    h.view.write([plain('x\n'.repeat(250))]);
    h.frames.draw(16);
    h.view.write([plain('x\n'.repeat(100))]);
    expect(h.frames.asked).toBe(false);
    h.view.echo('look');
    expect(h.frames.asked).toBe(true);
    h.frames.settle();
    h.view.write([plain('one\n')]);
    h.frames.draw(16);
    expect(h.view.element.querySelector('.chunk:last-child > .line:last-child')!.textContent).toBe('one');
  });

  it("puts a typed command's echo in the page at the next frame, though a flood waits for its gap", () => {
    h.view.write([plain('x\n'.repeat(50))]);
    h.frames.draw(1000);
    h.view.write([plain('x\n'.repeat(200))]);
    h.view.echo('look');
    h.frames.draw(16);
    expect(inPage()).toEqual(['100 off', '100 off', 51]);
    expect(h.view.element.querySelector('.chunk:last-child > .line:last-child')!.textContent).toBe('look');
    // The flood goes on at its own pace after it.
    h.view.write([plain('x\n'.repeat(100))]);
    h.frames.draw(16);
    expect(inPage()).toEqual(['100 off', '100 off', 100]);
  });

  it("follows the reply to a command typed while scrolled back, though it comes before the echo's scroll event", () => {
    const pane = h.view.element;
    let height = 1000;
    let top = 0;
    Object.defineProperty(pane, 'clientHeight', { value: 200, configurable: true });
    Object.defineProperty(pane, 'scrollHeight', { get: () => height, configurable: true });
    Object.defineProperty(pane, 'scrollTop', {
      get: () => top,
      set: (value: number) => (top = Math.max(0, Math.min(value, height - 200))),
      configurable: true,
    });
    h.view.write([plain('x\n'.repeat(50))]);
    h.frames.settle();
    pane.dispatchEvent(new WheelEvent('wheel', { deltaY: -100 }));
    top = 300;
    pane.dispatchEvent(new Event('scroll'));
    expect(h.view.scrolledBack).toBe(true);
    h.view.echo('look');
    h.frames.draw(16);
    expect(top).toBe(800);
    // The reply is written before the scroll event of the echo's scroll arrives.
    h.view.write([plain('You see a room.\n')]);
    height = 1020;
    pane.dispatchEvent(new Event('scroll'));
    h.frames.settle();
    expect(h.view.scrolledBack).toBe(false);
    expect(top).toBe(820);
  });

  it.each([
    ['text under it grew, the view still', 0, false],
    ['text above it grew, the view carried down', 100, false],
    ['the view moved up without a wheel or a key (a selection dragged above it)', -100, true],
  ])('a scroll while following: %s', (_, moved, back) => {
    const pane = h.view.element;
    let height = 1000;
    let top = 0;
    Object.defineProperty(pane, 'clientHeight', { value: 200, configurable: true });
    Object.defineProperty(pane, 'scrollHeight', { get: () => height, configurable: true });
    Object.defineProperty(pane, 'scrollTop', {
      get: () => top,
      set: (value: number) => (top = Math.max(0, Math.min(value, height - 200))),
      configurable: true,
    });
    h.view.write([plain('x\n'.repeat(50))]);
    h.frames.settle();
    expect(top).toBe(800);
    // A chunk is drawn taller than guessed after the scroll to the bottom.
    height = 1600;
    top += moved;
    pane.dispatchEvent(new Event('scroll'));
    h.frames.settle();
    expect(h.view.scrolledBack).toBe(back);
    if (!back) expect(top).toBe(1400);
  });
});

describe('long lines', () => {
  it('cuts a 40,000-character line into parts of 16,384', () => {
    h.view.write([plain('a'.repeat(40_000))]);
    h.view.write([plain('\n')]);
    expect(h.asked.map((text) => text.length)).toEqual([16_384, 16_384, 7_232]);
  });

  it('never splits a surrogate pair at a cut, and closes the shorter part there', () => {
    const text = 'a'.repeat(16_383) + '😀' + 'b';
    h.view.write([plain(text + '\n')]);
    expect(h.asked.map((line) => line.length)).toEqual([16_383, 3]);
    expect(h.asked[1]).toBe('😀b');
    expect(h.asked.join('')).toBe(text);
  });

  it.each([
    ['in one write', 1],
    ['across many writes', 250],
  ])('bounds the spans of each part of a line of 30,000 colour changes %s, keeping every character', (_how, writes) => {
    const runs = Array.from({ length: 30_000 }, (_, i) => (i % 2 ? red('x') : plain('y')));
    const size = runs.length / writes;
    for (let i = 0; i < writes; i++) h.view.write(runs.slice(i * size, (i + 1) * size));
    h.view.write([plain('\n')]);
    const lines = [...drawn(h.view).querySelectorAll('.chunk > .line')];
    expect(lines.map((line) => line.textContent!.length)).toEqual([16_384, 13_616]);
    expect(lines.map((line) => line.querySelectorAll('span').length)).toEqual([MAX_PART_PIECES, MAX_PART_PIECES]);
    expect(lines.map((line) => line.textContent).join('')).toBe(runs.map((run) => run.text).join(''));
    // The rest of a part takes its last piece's style.
    expect(lines[0].lastElementChild!.className).toBe('nf1');
  });

  it('a run split over a cut keeps its colour in both parts', () => {
    h.view.write([red('r'.repeat(16_390) + '\n')]);
    expect([...drawn(h.view).querySelectorAll('.line > span')].map((span) => [span.className, span.textContent!.length])).toEqual([
      ['nf1', 16_384],
      ['nf1', 6],
    ]);
  });
});

describe('links', () => {
  beforeEach(() => {
    h.view.links = true;
  });

  function links(view: OutputView): [string, string][] {
    return [...drawn(view).querySelectorAll('a.link')].map((a) => [a.textContent ?? '', a.getAttribute('data-url')!]);
  }

  it('links an address in a kept line, leaving the punctuation after it', () => {
    h.view.write([plain('Visit https://example.org/news). Now\n')]);
    expect(links(h.view)).toEqual([['https://example.org/news', 'https://example.org/news']]);
    const link = drawn(h.view).querySelector('a.link')!;
    expect(link.getAttribute('title')).toBe('https://example.org/news');
    expect(link.parentElement!.tagName).toBe('SPAN');
    expect(lineElement(h.view, 'Visit https://example.org/news). Now')).toBeTruthy();
  });

  it('an address over two coloured spans gives two links with the same address', () => {
    h.view.write([plain('see https://exam'), red('ple.org/x now\n')]);
    expect(links(h.view)).toEqual([
      ['https://exam', 'https://example.org/x'],
      ['ple.org/x', 'https://example.org/x'],
    ]);
    expect(drawn(h.view).querySelectorAll('span.nf1 > a.link')).toHaveLength(1);
  });

  it('makes no links when they are off, nor in deferred lines until they resolve', () => {
    h.verdicts.set('held http://example.org', 'defer');
    h.view.write([plain('held http://example.org\n')]);
    expect(links(h.view)).toEqual([]);
    h.view.resolve(lineElement(h.view, 'held http://example.org'), false);
    expect(links(h.view)).toEqual([['http://example.org', 'http://example.org']]);
    h.view.links = false;
    h.view.write([plain('plain http://example.org\n')]);
    expect(links(h.view)).toHaveLength(1);
  });

  it('finds addresses in the text the line shows once the tab has substituted in it', () => {
    h.view.onLine = (element) => {
      replaceRange(element as HTMLElement, 4, 10, 'X');
    };
    h.view.write([plain('the secret word http://a.example/path more\n')]);
    expect(links(h.view)).toEqual([['http://a.example/path', 'http://a.example/path']]);
  });

  it('a click on a link opens it, unless text is selected', () => {
    const opened: string[] = [];
    h.view.onLink = (url) => opened.push(url);
    h.view.write([plain('at https://example.org/a\n')]);
    const link = drawn(h.view).querySelector<HTMLElement>('a.link')!;
    link.click();
    expect(opened).toEqual(['https://example.org/a']);
    const range = document.createRange();
    range.selectNodeContents(link);
    document.getSelection()!.addRange(range);
    link.click();
    expect(opened).toEqual(['https://example.org/a']);
    document.getSelection()!.removeAllRanges();
  });
});

describe('find', () => {
  it('starts at the newest match and moves and wraps', () => {
    h.view.write([plain('an Orc\nplain\norc and ORC\n')]);
    expect(h.view.find('orc', 1)).toEqual({ index: 3, total: 3 });
    expect(h.view.find('orc', -1)).toEqual({ index: 2, total: 3 });
    expect(h.view.find('orc', 1)).toEqual({ index: 3, total: 3 });
    expect(h.view.find('orc', 1)).toEqual({ index: 1, total: 3 });
    expect(h.view.find('elf', -1)).toEqual({ index: 0, total: 0 });
    expect(h.view.find('', 1)).toEqual({ index: 0, total: 0 });
  });

  it('looks again while nothing was found, so text that arrived since is found', () => {
    expect(h.view.find('elf', -1)).toEqual({ index: 0, total: 0 });
    h.view.write([plain('an elf arrives\n')]);
    expect(h.view.find('elf', 1)).toEqual({ index: 1, total: 1 });
  });

  it('keeps offsets when lower case would lengthen a character', () => {
    h.view.write([plain('İstanbul orc\n')]);
    expect(h.view.find('ORC', -1)).toEqual({ index: 1, total: 1 });
    expect(lowerKeepingOffsets('İx Orc')).toBe('İx orc');
  });

  it('leaves out deferred lines and lines behind a staged screen until staging ends', () => {
    h.verdicts.set('orc pending', 'defer');
    h.view.write([plain('orc one\norc two\n')]);
    const screen = document.createElement('div');
    screen.className = 'qmscr';
    h.view.block(screen);
    h.view.stageBegin(screen);
    h.view.write([plain('orc staged\norc pending\n')]);
    expect(h.view.find('orc', -1)).toEqual({ index: 1, total: 1 });
    h.view.stageEnd();
    h.view.clearFind();
    expect(h.view.find('orc', -1)).toEqual({ index: 3, total: 3 });
  });

  it('searches again from the newest match when the current one was trimmed', () => {
    h.view.maxLines = 100;
    h.view.write([plain('needle old\n' + 'x\n'.repeat(99))]);
    expect(h.view.find('needle', -1)).toEqual({ index: 1, total: 1 });
    h.view.write([plain('needle new\n' + 'x\n'.repeat(150))]);
    expect(h.view.find('needle', -1)).toEqual({ index: 1, total: 1 });
  });
});

describe('staging', () => {
  it('hides the older text behind a staged screen and indents new lines after the prompt', () => {
    h.view.write([plain('old line\nolder prompt')]);
    const screen = document.createElement('div');
    const lamp = document.createElement('div');
    lamp.className = 'lamplight';
    lamp.style.background = 'rgb(1, 2, 3)';
    screen.appendChild(lamp);
    h.view.block(screen);
    h.view.stageBegin(screen);
    const wrap = h.view.element.parentElement!;
    expect(wrap.classList.contains('staging')).toBe(true);
    expect(wrap.style.getPropertyValue('--stage-sky')).toBe('rgb(1, 2, 3)');
    expect([screen, lamp].every((element) => element.classList.contains('on-stage'))).toBe(true);
    expect(lineElement(h.view, 'old line').classList.contains('before-stage')).toBe(true);

    h.view.write([plain('By what name? ')]);
    const prompt = h.view.introPrompt(false)!;
    expect([...prompt.classList]).toEqual(['line', 'stage-line', 'intro-prompt', 'waiting']);
    prompt.style.paddingLeft = '42px';
    h.view.onStage(prompt);
    const lines = drawn(h.view).querySelector<HTMLElement>('.lines')!;
    expect(lines.style.getPropertyValue('--stage-indent')).toBe('42px');

    h.view.stageEnd();
    expect(wrap.classList.contains('staging')).toBe(false);
    expect(drawn(h.view).querySelectorAll('.before-stage')).toHaveLength(0);
    h.view.onStage(lineElement(h.view, 'old line'));
    expect(lineElement(h.view, 'old line').classList.contains('on-stage')).toBe(false);
  });

  it('takes the default sky when the screen has none, and introPrompt needs an open line', () => {
    const screen = document.createElement('div');
    screen.className = 'qmscr';
    h.view.block(screen);
    h.view.stageBegin(screen);
    expect(h.view.element.parentElement!.style.getPropertyValue('--stage-sky')).toBe('#0d0d14');
    expect(h.view.introPrompt(true)).toBeNull();
  });
});

describe('echo display', () => {
  it('marks the pane when echoes are hidden', () => {
    h.view.showEcho = false;
    expect(h.view.element.classList.contains('hide-echo')).toBe(true);
    h.view.showEcho = true;
    expect(h.view.element.className).toBe('pane');
  });
});

describe('a flood for screen readers', () => {
  it('stops reading the log line by line and says how many lines came, at most every few seconds, until it is calm', () => {
    vi.useFakeTimers();
    try {
      document.body.replaceChildren();
      const view = new OutputView(document.body, { now: () => Date.now(), frames: new TestFrames() });
      const log = document.querySelector('[role="log"]')!;
      const summary = document.querySelector(`[aria-label="${SUMMARY_LABEL}"]`)!;
      view.write([plain('a calm line\n'.repeat(5))]);
      expect(log.getAttribute('aria-live')).toBe('polite');
      const said: string[] = [];
      const heard = () => {
        const text = summary.textContent ?? '';
        if (text !== '' && text !== said.at(-1)) said.push(text);
      };
      for (let second = 0; second < 12; second++) {
        view.write([plain('flood\n'.repeat(100))]);
        heard();
        expect(log.getAttribute('aria-live')).toBe('off');
        vi.advanceTimersByTime(1000);
      }
      vi.advanceTimersByTime(CALM_AFTER_MS);
      heard();
      expect(log.getAttribute('aria-live')).toBe('polite');
      // A summary at most every five seconds, and together they count every line of the flood.
      expect(said.length).toBeLessThanOrEqual(4);
      expect(said.every((text) => /^\d+ new lines$/.test(text))).toBe(true);
      expect(said.reduce((sum, text) => sum + parseInt(text, 10), 0)).toBe(1205);
    } finally {
      vi.useRealTimers();
    }
  });
});
