// @vitest-environment happy-dom
// The rules for keeping chunks' lines off the page, through the view. happy-dom lays nothing out,
// so an observer stands in for the browser's and the test says which chunks are far.
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { readableOnTheme, setThemeColors } from '../../core/text/colors';
import { defaultStyle, rgbColor, type StyledRun } from '../../core/text/styles';
import type { Frames } from './frames';
import { CHUNK_LINES, OutputView } from './OutputView';
import { KEPT_NEAR_SCREENS, QUIET_MS, STOW_SLICE_MS } from './far-chunks';
import { FALLBACK_LINE_PX } from './measure';
import { domLinePainter } from './line-paint';
import { loggedLine } from './logged-line';

const DARK = ['#0f1115', '#c9ccd3'] as const;

class StandInObserver {
  static last: StandInObserver | null = null;
  readonly targets = new Set<Element>();

  constructor(private readonly callback: (entries: IntersectionObserverEntry[]) => void) {
    StandInObserver.last = this;
  }

  observe(target: Element): void {
    this.targets.add(target);
  }

  unobserve(target: Element): void {
    this.targets.delete(target);
  }

  disconnect(): void {
    this.targets.clear();
  }

  /**
   * Every observed chunk is reported outside the kept distance, inside it and showing, or inside it
   * below what shows (`reach`).
   */
  report(near: boolean | 'reach', rootHeight = 600): void {
    const top = near === 'reach' ? rootHeight + 10 : 0;
    const entries = [...this.targets].map(
      (target) =>
        ({
          target,
          isIntersecting: near !== false,
          boundingClientRect: { top, bottom: top + 1900, height: 1900 },
          rootBounds: { top: -KEPT_NEAR_SCREENS * rootHeight, height: (1 + 2 * KEPT_NEAR_SCREENS) * rootHeight },
        }) as unknown as IntersectionObserverEntry,
    );
    this.callback(entries);
  }
}

const frames: Frames = {
  request: (callback) => setTimeout(callback, 0) as unknown as number,
  cancel: clearTimeout,
  now: () => 0,
  after: () => () => {},
};
const plain = (text: string): StyledRun => ({ text, style: defaultStyle() });
const numbered = (from: number, count: number) => plain(Array.from({ length: count }, (_, i) => `line ${from + i}\n`).join(''));

let view: OutputView;
let observer: StandInObserver;
const saved = window.IntersectionObserver;

beforeEach(() => {
  vi.useFakeTimers();
  (window as unknown as { IntersectionObserver: unknown }).IntersectionObserver = StandInObserver;
  document.body.replaceChildren();
  view = new OutputView(document.body, { frames });
  observer = StandInObserver.last!;
});

afterEach(() => {
  view.destroy();
  vi.useRealTimers();
  vi.restoreAllMocks();
  window.IntersectionObserver = saved;
  setThemeColors(...DARK);
});

/** The observer's answers for every chunk, then the quiet spell after which chunks are stowed. */
function report(near: boolean | 'reach', rootHeight?: number): void {
  observer.report(near, rootHeight);
  vi.runAllTimers();
}
/** Whatever was written goes into the page, and the quiet spell passes. */
function attach(): void {
  view.find('', 1);
  vi.runAllTimers();
}
const chunks = () => [...view.element.querySelectorAll('.lines > .chunk')];
const stowed = () => chunks().map((chunk) => chunk.classList.contains('stowed'));
/** Every line the view holds, stowed or not, as find counts them. */
const held = () => view.find('line', 1).total;
const heightOf = (chunk: Element) => parseFloat((chunk as HTMLElement).style.height);
/** The player scrolls back to read older text. */
const scrollBack = () => view.element.dispatchEvent(new WheelEvent('wheel', { deltaY: -100 }));

describe('chunks kept off the page', () => {
  it('while the newest text is followed, keeps only the newest screens in the page, and makes the same lines again when near', () => {
    let first: HTMLElement | null = null;
    view.onLine = (element, text) => void (text === 'line 1' && (first = element));
    view.write([numbered(1, 10)]);
    const note = view.system('a note');
    view.write([numbered(11, 5 * CHUNK_LINES - 1)]);
    attach();
    expect(stowed()).toEqual([true, true, true, true, false, false]);
    const placeOfFirst = chunks()[0];
    expect(placeOfFirst.childElementCount).toBe(0);
    expect(heightOf(placeOfFirst)).toBe(CHUNK_LINES * FALLBACK_LINE_PX);
    expect(held()).toBe(5 * CHUNK_LINES + 9);

    report(true);
    expect(stowed()).toEqual([false, false, false, false, false, false]);
    expect(chunks()[0]).toBe(placeOfFirst);
    // A line kept as data is made again as the line it was; one kept by its element is that element.
    expect(chunks()[0].firstElementChild!.outerHTML).toBe(loggedLine(first!).markup());
    expect(chunks()[0].children[10]).toBe(note);
    expect([...chunks()[0].children].map((line) => line.textContent).slice(9, 12)).toEqual(['line 10', 'a note', 'line 11']);
    expect((chunks()[0] as HTMLElement).style.height).toBe('');

    // Far again, the lines made again go back to data.
    report(false);
    expect(stowed()[0]).toBe(true);
    report(true);
    expect(chunks()[0].firstElementChild!.outerHTML).toBe(loggedLine(first!).markup());
  });

  it('while following, leaves a chunk only within reach off the page, and looks again once when the player scrolls back', () => {
    const pane = view.element;
    let top = 3000;
    Object.defineProperty(pane, 'clientHeight', { value: 600, configurable: true });
    Object.defineProperty(pane, 'scrollHeight', { value: 3600, configurable: true });
    Object.defineProperty(pane, 'scrollTop', { get: () => top, set: (value: number) => (top = value), configurable: true });
    view.write([numbered(1, 4 * CHUNK_LINES)]);
    attach();
    expect(stowed()).toEqual([true, true, true, false]);
    report('reach');
    expect(stowed()).toEqual([true, true, true, false]);

    // A real observer reports only changes: the chunks are observed afresh, once, to report again.
    const looked = vi.spyOn(observer, 'disconnect');
    scrollBack();
    top = 2500;
    pane.dispatchEvent(new Event('scroll'));
    top = 2400;
    pane.dispatchEvent(new Event('scroll'));
    expect(looked).toHaveBeenCalledTimes(1);
    report('reach');
    expect(stowed()).toEqual([false, false, false, false]);
  });

  it("keeps a flood's lines as data until the view draws, and makes only the newest screens then", () => {
    const lines: HTMLElement[] = [];
    view.onLine = (element) => void lines.push(element);
    view.write([numbered(1, 6 * CHUNK_LINES)]);
    expect(lines.filter((line) => line.isConnected || line.parentNode)).toEqual([]);
    attach();
    expect(stowed()).toEqual([true, true, true, true, true, false]);
    expect(held()).toBe(6 * CHUNK_LINES);
  });

  it('makes the spans of a line that never went into the page only once something needs them, as a drawn line has them', () => {
    const red = { ...defaultStyle(), fg: rgbColor(0xc03030) };
    const hit = (n: number): StyledRun[] => [{ text: `hit ${n} `, style: red }, plain('times\n')];
    const lines: HTMLElement[] = [];
    // The second line is held while a script decides on it, and painted meanwhile.
    view.onLine = (element) => (lines.push(element) === 2 ? 'defer' : false);
    view.write(Array.from({ length: 5 * CHUNK_LINES }, (_, i) => hit(i + 1)).flat());
    attach();
    const first = lines[0];
    expect(stowed()[0]).toBe(true);
    expect(first.childElementCount).toBe(0);
    expect(loggedLine(first).text).toBe('hit 1 times');
    expect(first.childElementCount).toBe(0);

    expect(loggedLine(first).markup()).toMatch(
      /^<div class="line" data-t="\d+"><span [^>]*data-fg="#c03030">hit 1 <\/span><span>times<\/span><\/div>$/,
    );
    const held = lines[1];
    expect(held.childElementCount).toBe(0);
    domLinePainter.wrapRange(held, 0, 3, { fg: '#00ff00', bg: '' });
    expect(held.textContent).toBe('hit 2 times');
    view.resolve(held, false);

    report(true);
    expect(chunks()[0].children[1]).toBe(held);
    expect(held.querySelector('[data-fg] > span')?.textContent).toBe('hit');
    expect(chunks()[0].children[2].textContent).toBe('hit 3 times');
  });

  it('holds the room wrapped, hidden and deferred lines take', () => {
    let deferred: HTMLElement | null = null;
    view.onLine = (element, text) => {
      if (text !== 'held back') return false;
      deferred = element;
      return 'defer';
    };
    view.write([plain('w'.repeat(200) + '\nheld back\n'), numbered(3, 3 * CHUNK_LINES)]);
    attach();
    // 200 characters wrap to three rows of 80; the deferred line takes none until it shows.
    expect(heightOf(chunks()[0])).toBe((CHUNK_LINES + 2 - 1) * FALLBACK_LINE_PX);
    view.resolve(deferred!, false);
    expect(heightOf(chunks()[0])).toBe((CHUNK_LINES + 2) * FALLBACK_LINE_PX);
    expect(deferred!.classList.contains('pending')).toBe(false);
    expect(view.find('held back', 1).total).toBe(1);
  });

  it('a deferred line off the page is dropped from its chunk, and the lines behind it are committed', () => {
    const commits: string[] = [];
    view.onCommit = (element) => commits.push(loggedLine(element).text);
    let deferred: HTMLElement | null = null;
    view.onLine = (element, text) => {
      if (text !== 'held back') return false;
      deferred = element;
      return 'defer';
    };
    view.write([numbered(1, 4), plain('held back\n'), numbered(6, 4 * CHUNK_LINES - 5)]);
    attach();
    expect(stowed()[0]).toBe(true);
    expect(commits).toEqual(['line 1', 'line 2', 'line 3', 'line 4']);
    view.resolve(deferred!, true);
    expect(commits).toHaveLength(4 * CHUNK_LINES - 1);
    expect(view.find('held back', 1).total).toBe(0);
    expect(heightOf(chunks()[0])).toBe((CHUNK_LINES - 1) * FALLBACK_LINE_PX);
  });

  it('while the player reads older text, only the chunks that come go off the page, and the rest in slices once it is quiet', () => {
    view.write([numbered(1, 3 * CHUNK_LINES)]);
    attach();
    report(true);
    scrollBack();
    view.write([numbered(3 * CHUNK_LINES + 1, 4 * CHUNK_LINES)]);
    view.find('', 1);
    expect(stowed()).toEqual([false, false, false, true, true, true, false]);

    observer.report(false);
    vi.advanceTimersByTime(QUIET_MS - 10);
    view.write([numbered(7 * CHUNK_LINES + 1, CHUNK_LINES)]);
    view.find('', 1);
    vi.advanceTimersByTime(QUIET_MS - 10);
    expect(stowed().slice(0, 3)).toEqual([false, false, false]);

    // Each chunk takes a millisecond of this clock: a slice holds only a few.
    let clock = 0;
    vi.spyOn(performance, 'now').mockImplementation(() => (clock += 1));
    vi.advanceTimersByTime(10);
    const first = stowed().filter(Boolean).length;
    expect(first).toBeGreaterThan(3);
    expect(first).toBeLessThan(3 + STOW_SLICE_MS);
    vi.runAllTimers();
    expect(stowed()).toEqual([true, true, true, true, true, true, false, false]);
  });

  it('moves from match to match while the chunks holding them leave the page and come back', () => {
    const withGoblin = (chunk: number) => plain(`a goblin in chunk ${chunk}\n`);
    view.write(Array.from({ length: 6 }, (_, chunk) => [withGoblin(chunk), numbered(1, CHUNK_LINES - 1)]).flat());
    attach();
    expect(view.find('goblin', -1)).toEqual({ index: 6, total: 6 });
    const shown = () =>
      [...view.element.querySelectorAll('.lines > .chunk:not(.stowed) > .line:first-child')].map((line) => line.textContent);
    expect(view.find('goblin', -1)).toEqual({ index: 5, total: 6 });
    expect(view.find('goblin', -1)).toEqual({ index: 4, total: 6 });
    expect(shown()).toEqual(['a goblin in chunk 3', 'a goblin in chunk 4', 'a goblin in chunk 5']);
    // Everything drifts far again and leaves the page; the search goes on where it was.
    report(false);
    expect(stowed().slice(0, 4)).toEqual([true, true, true, true]);
    expect(view.find('goblin', -1)).toEqual({ index: 3, total: 6 });
    expect(shown()).toEqual(['a goblin in chunk 2', 'a goblin in chunk 5']);
    expect(view.find('goblin', 1)).toEqual({ index: 4, total: 6 });
    expect(shown()).toEqual(['a goblin in chunk 2', 'a goblin in chunk 3', 'a goblin in chunk 5']);
  });

  it("keeps a typed command's echo in the page for the frame that draws it, however much text came after it", () => {
    view.write([numbered(1, 50)]);
    attach();
    view.echo('look');
    view.write([numbered(51, 6 * CHUNK_LINES)]);
    attach();
    const echo = () => view.element.querySelector('.echo')?.textContent;
    expect(echo()).toBe('look');
    view.write([numbered(6 * CHUNK_LINES + 51, CHUNK_LINES)]);
    attach();
    expect(echo()).toBeUndefined();
    expect(view.find('look', 1).total).toBe(1);
  });

  it('counts stowed lines when trimming, so the scrollback keeps its length', () => {
    view.maxLines = 300;
    for (let from = 1; from <= 1000; from += CHUNK_LINES) {
      view.write([numbered(from, CHUNK_LINES)]);
      attach();
    }
    expect(held()).toBeGreaterThanOrEqual(300);
    expect(held()).toBeLessThanOrEqual(300 + CHUNK_LINES);
    expect(stowed().filter(Boolean).length).toBeGreaterThan(0);
  });

  it("gives a chunk stowed before a theme change the new theme's colours when it comes back", () => {
    const deep: StyledRun = { text: 'deep blue\n', style: { ...defaultStyle(), fg: rgbColor(0x101060) } };
    view.write([deep, numbered(1, 3 * CHUNK_LINES)]);
    attach();
    expect(stowed()[0]).toBe(true);
    const onDark = chunks().at(-1)!.querySelector('span')!.cloneNode() as HTMLElement;
    onDark.style.color = readableOnTheme('#101060');
    setThemeColors('#ffffff', '#000000');
    view.refreshColors();
    const onLight = onDark.cloneNode() as HTMLElement;
    onLight.style.color = readableOnTheme('#101060');
    expect(onLight.style.color).not.toBe(onDark.style.color);

    report(true);
    expect(chunks()[0].querySelector<HTMLElement>('[data-fg]')!.style.color).toBe(onLight.style.color);
  });

  it('learns nothing while its tab is hidden, and looks again once it shows', () => {
    view.write([numbered(1, 4 * CHUNK_LINES)]);
    attach();
    report(true);
    scrollBack();
    report(false, 0);
    vi.runAllTimers();
    expect(stowed()).toEqual([false, false, false, false]);
    // Shown again: the first report starts a fresh look, and its answers stow.
    report(true);
    report(false);
    expect(stowed()).toEqual([true, true, true, false]);
  });
});
