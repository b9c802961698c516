// @vitest-environment happy-dom
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { bannerCells } from '../../../tests/fixtures/login-banners';
import { classifyScreen } from '../../core/screens/classify-screen';
import type { LoginScreenHandle, ScreenRows } from '../../core/screens/login-screen-types';
import { SCREEN_NAMES, narrowBanner, wideBanner } from './banner-test-support';
import { screenFontSize } from './cells';
import { COLOUR_LETTERS, colourOf } from './colours';
import { hasScreen, makeScreen } from './index';
import { typingSchedule, widePromptAt } from './schedule';
import { type FakeCanvas, cellLook, fakeCanvas, sized } from './screen-test-support';
import { SCREEN_TITLES, type ScreenName } from './themes';

const FRAME_MS = 100;
let canvas: FakeCanvas;
let frames: ReturnType<typeof vi.spyOn>;

beforeEach(() => {
  vi.useFakeTimers();
  canvas = fakeCanvas();
  // Frames 100 ms apart: the screens' long cycles run through in few frames (dt is capped anyway).
  frames = vi
    .spyOn(window, 'requestAnimationFrame')
    .mockImplementation((callback) => window.setTimeout(() => callback(performance.now()), FRAME_MS));
  vi.spyOn(window, 'cancelAnimationFrame').mockImplementation((id) => window.clearTimeout(id));
  document.body.replaceChildren();
});

afterEach(() => {
  vi.useRealTimers();
  vi.restoreAllMocks();
});

const VARIANTS: [ScreenName, boolean][] = SCREEN_NAMES.flatMap((name) => [
  [name, true] as [ScreenName, boolean],
  [name, false] as [ScreenName, boolean],
]).filter(([name, narrow]) => narrow || name !== 'lamplight');
/** The test game's own banner, as the recogniser reads it. */
const bannerOf = (name: ScreenName, narrow: boolean) => classifyScreen(name, narrow, bannerCells(name, narrow))!;

/** A screen in the page with a size, started. */
function shown(
  name: ScreenName,
  narrow: boolean,
  still = false,
  rows: ScreenRows = bannerOf(name, narrow),
): LoginScreenHandle<HTMLElement> {
  const screen = makeScreen(name, narrow, rows, still)!;
  document.body.appendChild(sized(screen.el, narrow ? 420 : 900, 400));
  screen.start();
  return screen;
}

/** Runs the clock, and with it the reveal, the repeating steps and the frames. */
const run = (ms: number) => vi.advanceTimersByTime(ms);
const hidden = (el: HTMLElement) => el.querySelectorAll('.qmscr-dim, .qmscr-untyped').length;

describe('hasScreen', () => {
  it.each([
    ['lamplight', true, true],
    ['lamplight', false, false],
    ...SCREEN_NAMES.filter((name) => name !== 'lamplight').flatMap((name) => [
      [name, true, true],
      [name, false, true],
    ]),
    ['nightmare', true, false],
    ['toString', false, false],
  ] as [string, boolean, boolean][])('%s narrow %s: %s', (name, narrow, has) => {
    expect(hasScreen(name, narrow)).toBe(has);
    expect(makeScreen(name, narrow, narrowBanner('blood'), false) !== null).toBe(has);
  });
});

describe.each(VARIANTS)('the %s screen, narrow %s', (name, narrow) => {
  it('keeps every character of the banner as text in its place, under an accessible name', () => {
    const banner = bannerOf(name, narrow);
    const screen = shown(name, narrow);
    expect(screen.el.className).toBe(narrow ? 'qmscr narrow' : 'qmscr');
    const term = screen.el.querySelector('.term')!;
    expect([term.getAttribute('role'), term.getAttribute('aria-label')]).toEqual([
      'img',
      `The Dovetide login screen, ${SCREEN_TITLES[name]}: lanterns on a wire over the DOVETIDE logo, tonight's words and the credits.`,
    ]);
    expect(screen.el.querySelector('canvas.fx')?.getAttribute('aria-hidden')).toBe('true');
    const placed = new Map<string, string>();
    for (const span of screen.el.querySelectorAll<HTMLElement & { qmRow: number; qmCol: number }>('.term span')) {
      if (span.textContent !== ' ') placed.set(`${span.qmRow},${span.qmCol}`, span.textContent ?? '');
    }
    const builtWire = name === 'lucent' && !narrow;
    banner.rows.forEach((row, r) =>
      row.forEach(([char], c) => {
        if (char !== ' ' && !(builtWire && r < 5)) expect(placed.get(`${r},${c}`), `${char} at ${r},${c}`).toBe(char);
      }),
    );
  });

  it('moves for a long while without a failure, and a stop brings every character back to its built look', () => {
    const screen = shown(name, narrow);
    const built = cellLook(screen.el);
    run(40_000);
    const asked = frames.mock.calls.length;
    run(100);
    expect(frames.mock.calls.length, 'the frame loop is still running').toBeGreaterThan(asked);
    screen.view.stop();
    expect(screen.el.classList.contains('still')).toBe(true);
    expect(cellLook(screen.el)).toEqual(built);
    const rows = [...screen.el.querySelectorAll<HTMLElement>('.qmscr-row')];
    expect(rows.map((row) => row.style.transform).filter(Boolean)).toEqual([]);
    expect([...screen.el.querySelectorAll<HTMLElement>('.term span')].filter((span) => span.style.filter || span.style.top)).toEqual([]);
    const stopped = frames.mock.calls.length;
    run(5000);
    expect(frames.mock.calls.length).toBe(stopped);
    expect(cellLook(screen.el)).toEqual(built);
  });

  it('in still mode shows everything at once and never moves', () => {
    const screen = shown(name, narrow, true);
    expect(screen.el.className).toBe(`qmscr${narrow ? ' narrow' : ''} still motionless`);
    expect(hidden(screen.el)).toBe(0);
    expect(screen.promptAt).toBe(0);
    expect(frames).not.toHaveBeenCalled();
    expect(vi.getTimerCount()).toBe(0);
    expect(canvas.calls).toContain('clearRect');
  });
});

describe('the reveal', () => {
  it('stopped 500 ms after the start still completes on schedule, without motion', () => {
    const banner = narrowBanner('blood');
    const screen = shown('blood', true, false, banner);
    const { promptAt } = typingSchedule('blood', banner);
    expect(screen.promptAt).toBe(promptAt);
    run(500);
    const logo = [...screen.el.querySelectorAll<HTMLElement>('.qmscr-row.logo')];
    expect(logo.map((row) => row.classList.contains('qmscr-dim'))).toEqual([false, true, true]);
    screen.view.stop();
    const asked = frames.mock.calls.length;
    run(promptAt - 500);
    expect(hidden(screen.el)).toBe(0);
    expect(frames.mock.calls.length).toBe(asked);
    expect(screen.el.classList.contains('still')).toBe(true);
  });

  it('gives the wide prompt time from row 12', () => {
    const banner = wideBanner('golden', { live: 'y'.repeat(40) });
    expect(shown('golden', false, false, banner).promptAt).toBe(widePromptAt(banner));
    expect(widePromptAt(banner)).toBe(4140);
  });
});

describe('failures', () => {
  it('a failing draw stops only the motion: the text stays as it is', () => {
    const screen = shown('golden', true);
    run(8000);
    const look = cellLook(screen.el);
    canvas.failOn = 'clearRect';
    run(50);
    const asked = frames.mock.calls.length;
    run(2000);
    expect(frames.mock.calls.length).toBe(asked);
    expect(cellLook(screen.el).map(([text]) => text)).toEqual(look.map(([text]) => text));
    expect(screen.el.classList.contains('still')).toBe(true);
  });

  it('a failure while building is passed on', () => {
    const banner = narrowBanner('wild');
    const broken = { ...banner, rows: banner.rows.map((row, i) => (i === 6 ? [['X', undefined as unknown as string] as const] : row)) };
    expect(() => makeScreen('wild', true, broken, false)).toThrow();
    expect(frames).not.toHaveBeenCalled();
  });

  it('removing the screen from the page stops its frame loop', () => {
    const screen = shown('lucent', false);
    run(1000);
    screen.el.remove();
    run(100);
    const asked = frames.mock.calls.length;
    run(3000);
    expect(frames.mock.calls.length).toBe(asked);
  });
});

describe('the joined prompt', () => {
  it.each([
    [true, '12px'],
    [false, '18px'],
  ])('narrow %s: the text size, the text left edge and a bottom padding of %s under the screen background', (narrow, padding) => {
    const screen = shown('hunger', narrow);
    const prompt = document.createElement('div');
    document.body.appendChild(prompt);
    screen.view.joinPrompt(prompt);
    expect(screen.el.classList.contains('joined')).toBe(true);
    expect(prompt.classList.contains('qmscr-prompt')).toBe(true);
    expect(prompt.style.fontSize).toBe(screen.el.querySelector<HTMLElement>('.term')!.style.fontSize);
    expect(prompt.style.paddingBottom).toBe(padding);
    expect(prompt.style.backgroundImage || prompt.style.background).toContain('radial-gradient');
  });
});

describe('text size', () => {
  it.each([
    [900, false, 15, 15],
    [500, false, 15, (500 - 32) / 49],
    [300, false, 15, 8],
    [1200, false, 20, 20],
    [420, true, 15, 15],
    [300, true, 15, (300 - 20) / 24.6],
    [100, true, 15, 8],
    [900, false, 0, 15],
  ])('%i px wide, narrow %s, user %i px: %f px', (width, narrow, user, px) => {
    expect(screenFontSize(width, narrow, user)).toBeCloseTo(px, 5);
  });
});

describe('colour letters', () => {
  it.each([
    ['x', '#c9ccd3'],
    ['W', '#eef0f4'],
    ['D', '#6c7280'],
    ['C', '#93dbe0'],
    ['o', 'rgb(255,135,0)'],
    ['k', 'rgb(0,135,215)'],
    ['L', 'rgb(175,255,0)'],
    ['A', 'rgb(95,255,175)'],
    ['rgb(1,2,3)', 'rgb(1,2,3)'],
    ['#a0b1c2', '#a0b1c2'],
    ['q', '#c9ccd3'],
    ['', '#c9ccd3'],
  ])('%j is %s', (letter, colour) => {
    expect(colourOf(letter)).toBe(colour);
  });
  it('covers the 16 named and the 18 xterm letters', () => {
    expect(Object.keys(COLOUR_LETTERS)).toHaveLength(34);
  });
});
