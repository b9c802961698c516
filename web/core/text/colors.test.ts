import { afterEach, describe, expect, it } from 'vitest';
import {
  MIN_CONTRAST,
  READABLE_CACHE_MAX,
  contrastRatio,
  readableCacheSize,
  readableColor,
  readableOnTheme,
  setThemeColors,
  xtermColor,
} from './colors';

const DEFAULT_BG = '#0f1115';
const DEFAULT_FG = '#c9ccd3';

afterEach(() => {
  setThemeColors(DEFAULT_BG, DEFAULT_FG);
});

describe('contrast', () => {
  it.each([
    { a: '#000000', b: '#ffffff', ratio: 21 },
    { a: '#ffffff', b: '#000000', ratio: 21 },
    { a: '#7f7f7f', b: '#7f7f7f', ratio: 1 },
  ])('$a against $b is $ratio', ({ a, b, ratio }) => {
    expect(contrastRatio(a, b)).toBeCloseTo(ratio, 10);
  });
});

describe('readableColor', () => {
  it.each([
    { name: 'palette 16 (black) is raised toward the theme text', color: '#000000', answer: '#797a7f' },
    { name: 'white stays', color: '#ffffff', answer: '#ffffff' },
    { name: 'a readable colour keeps its case', color: '#FFFFFF', answer: '#FFFFFF' },
    { name: 'a dark blue is mixed', color: '#00005f', answer: '#656699' },
  ])('$name', ({ color, answer }) => {
    expect(readableColor(color, DEFAULT_BG, DEFAULT_FG, MIN_CONTRAST)).toBe(answer);
    expect(contrastRatio(answer, DEFAULT_BG)).toBeGreaterThanOrEqual(MIN_CONTRAST);
  });

  it('answers the foreground when no mix reaches the minimum', () => {
    expect(readableColor('#000000', '#000000', '#111111', MIN_CONTRAST)).toBe('#111111');
  });
});

describe('theme colours and the readable cache', () => {
  it('answers false for the current colours and keeps the cache', () => {
    readableOnTheme('#000001');
    const size = readableCacheSize();
    expect(size).toBeGreaterThan(0);
    expect(setThemeColors(DEFAULT_BG, DEFAULT_FG)).toBe(false);
    expect(readableCacheSize()).toBe(size);
  });

  it('empties the cache and judges against the new theme', () => {
    expect(readableOnTheme('#000000')).toBe('#797a7f');
    expect(setThemeColors('#f7f6f2', '#2b2d33')).toBe(true);
    expect(readableCacheSize()).toBe(0);
    expect(readableOnTheme('#000000')).toBe('#000000');
    expect(readableOnTheme('#ffffff')).not.toBe('#ffffff');
  });

  it('is emptied once it holds more than its bound', () => {
    for (let i = 0; i <= READABLE_CACHE_MAX + 1; i++) readableOnTheme('#' + i.toString(16).padStart(6, '0'));
    expect(readableCacheSize()).toBeLessThanOrEqual(READABLE_CACHE_MAX + 1);
    expect(readableCacheSize()).toBe(1);
  });
});

describe('xtermColor', () => {
  it.each([
    [16, '#000000'],
    [231, '#ffffff'],
    [196, '#ff0000'],
    [110, '#87afd7'],
    [232, '#080808'],
    [255, '#eeeeee'],
  ])('%i is %s', (index, color) => {
    expect(xtermColor(index)).toBe(color);
  });
});
