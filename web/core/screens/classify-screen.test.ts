import { describe, expect, it } from 'vitest';
import { BANNER_NAMES, BROKEN_BANNERS, bannerAnsi, bannerCells, toAnsi, type BannerName } from '../../../tests/fixtures/login-banners';
import { AnsiParser } from '../text/ansi-parser';
import { classifyScreen } from './classify-screen';
import type { ScreenRowKind } from './login-screen-types';
import { screenRows } from './screen-rows';

/** The banner's rows as the client reads them off the wire. */
const wireRows = (ansi: string) => screenRows(new AnsiParser().feed(ansi));
const kindsOf = (name: string, narrow: boolean, ansi: string) => classifyScreen(name, narrow, wireRows(ansi))?.kinds ?? null;

const LAMPS: ScreenRowKind[] = ['wire', 'lamp', 'lamp', 'lamp', 'lamp'];
const wide = (words: ScreenRowKind[], crumb: ScreenRowKind = 'blank'): ScreenRowKind[] => [
  ...LAMPS,
  ...Array<ScreenRowKind>(5).fill('logo'),
  crumb,
  ...words,
  'blank',
  'cred',
  'cred',
  'cred',
];
const narrow = (words: ScreenRowKind[], crumb: ScreenRowKind[] = []): ScreenRowKind[] => [
  ...LAMPS,
  'logo',
  'logo',
  'logo',
  ...crumb,
  'blank',
  ...words,
  'blank',
  'cred',
  'cred',
];

describe('classifyScreen on the game banners', () => {
  const WIDE: Record<BannerName, ScreenRowKind[]> = {
    lamplight: wide(['tag', 'tag']),
    blood: wide(['banner', 'live']),
    golden: wide(['banner', 'live']),
    fever: wide(['banner', 'live']),
    lucent: wide(['banner', 'live']),
    wild: wide(['banner', 'live']),
    blackout: wide(['banner', 'live']),
    hunger: wide(['banner', 'live'], 'crumb'),
  };
  const NARROW: Record<BannerName, ScreenRowKind[]> = {
    lamplight: narrow(['tag', 'tag']),
    blood: narrow(['banner', 'live']),
    golden: narrow(['banner', 'live']),
    fever: narrow(['banner', 'live', 'live']),
    lucent: narrow(['banner', 'live']),
    wild: narrow(['banner', 'live']),
    blackout: narrow(['banner', 'live']),
    hunger: narrow(['banner', 'live', 'live'], ['crumb']),
  };

  it.each(BANNER_NAMES)('reads the wide and the narrow %s banner', (name) => {
    expect(kindsOf(name, false, bannerAnsi(name, false))).toEqual(WIDE[name]);
    expect(kindsOf(name, true, bannerAnsi(name, true))).toEqual(NARROW[name]);
  });

  it.each(BANNER_NAMES)('keeps the %s banner rows and colours as they came', (name) => {
    for (const isNarrow of [true, false]) {
      const rows = wireRows(bannerAnsi(name, isNarrow));
      expect(rows).toEqual(bannerCells(name, isNarrow));
      expect(classifyScreen(name, isNarrow, rows)?.rows).toEqual(rows);
    }
  });

  it('turns a wide banner down in the narrow layout, and a narrow one in the wide', () => {
    expect(kindsOf('blood', true, bannerAnsi('blood', false))).toBeNull();
    expect(kindsOf('blood', false, bannerAnsi('blood', true))).toBeNull();
  });
});

describe('classifyScreen on banners off the layout', () => {
  it.each([
    ['a wide banner of 16 rows', BROKEN_BANNERS.wideSixteenRows],
    ['a wide banner with text on row 13', BROKEN_BANNERS.wideTextOnRow13],
    ['a wide banner without "Based on ROM" on row 14', BROKEN_BANNERS.wideNoRomCredit],
    ['a narrow lamplight banner with three tag rows', BROKEN_BANNERS.narrowLamplightThreeTags],
    ['a narrow banner with a row after its credits', BROKEN_BANNERS.narrowRowAfterCredits],
    ['a narrow hunger banner with row 8 blank', BROKEN_BANNERS.narrowHungerNoCrumb],
    ['a narrow banner without credits', BROKEN_BANNERS.narrowNoCredits],
  ])('%s is plain text', (_, banner) => {
    expect(kindsOf(banner.name, banner.narrow, toAnsi(banner.rows))).toBeNull();
  });

  it('reads three middle rows of a narrow dream as one banner and two live rows', () => {
    const banner = BROKEN_BANNERS.narrowBloodThreeMiddle;
    expect(kindsOf(banner.name, banner.narrow, toAnsi(banner.rows))).toEqual(narrow(['banner', 'live', 'live']));
  });

  it('ignores blank lines before the wire', () => {
    const banner = BROKEN_BANNERS.leadingBlankLines;
    expect(kindsOf(banner.name, banner.narrow, toAnsi(banner.rows))).toEqual(narrow(['banner', 'live']));
  });

  it('leaves an 18th wide row blank', () => {
    const banner = BROKEN_BANNERS.wideEighteenRows;
    expect(kindsOf(banner.name, banner.narrow, toAnsi(banner.rows))).toEqual([...wide(['banner', 'live']), 'blank']);
  });

  it.each([
    ['no rows', []],
    ['only a wire', [[['-', 'D']]]],
  ] as const)('answers null for %s', (_, rows) => {
    expect(classifyScreen('blood', true, rows)).toBeNull();
    expect(classifyScreen('blood', false, rows)).toBeNull();
  });

  it('needs rows 5 to 7 set in both layouts', () => {
    const rows = wireRows(bannerAnsi('blood', true)).map((row, i) => (i === 6 ? [] : row));
    expect(classifyScreen('blood', true, rows)).toBeNull();
  });
});
