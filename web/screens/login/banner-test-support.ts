// Hand-made banners in the game's layouts, as recognised rows, for the screens' tests and pages.
import type { ColourLetter, ScreenRow, ScreenRowKind, ScreenRows } from '../../core/screens/login-screen-types';
import { NARROW_THEMES, type ScreenName, WIDE_THEMES } from './themes';

export const SCREEN_NAMES: readonly ScreenName[] = ['lamplight', 'blood', 'golden', 'fever', 'lucent', 'wild', 'blackout', 'hunger'];

/** A row of text in one letter, from column `at`. */
export function textRow(text: string, letter: ColourLetter = 'w', at = 0): ScreenRow {
  return [...(' '.repeat(at) + text)].map((char) => [char, char === ' ' ? 'x' : letter] as const);
}

function put(row: [string, ColourLetter][], col: number, text: string, letter: ColourLetter): void {
  while (row.length < col + text.length) row.push([' ', 'x']);
  [...text].forEach((char, i) => (row[col + i] = [char, letter]));
}

/** The wire and four lamp rows with a lantern hanging in each span. */
function wireAndLamps(width: number, spans: readonly (readonly [number, number])[]): ScreenRow[] {
  const rows: [string, ColourLetter][][] = Array.from({ length: 5 }, () => []);
  put(rows[0], 1, '-'.repeat(width - 2), 'D');
  for (const [first, last] of spans) {
    const mid = Math.floor((first + last) / 2);
    put(rows[0], mid - 2, 'o', 'y');
    put(rows[0], mid, '.', 'D');
    put(rows[1], mid, '|', 'D');
    put(rows[2], mid - 1, '/^\\', 'y');
    put(rows[3], first, '[', 'y');
    put(rows[3], mid, '*', 'Y');
    put(rows[3], last, ']', 'y');
    put(rows[4], mid - 1, "'-'", 'D');
  }
  return rows;
}

const NARROW_LOGO = [
  ' ___   ___  _   _ ___ _____ ___ ___  ___',
  '| _ \\ / _ \\| | | | __|_   _|_ _|   \\| __|',
  '|___/ \\___/ \\___/|___| |_| |___|___/|___|',
];
const WIDE_LOGO = [
  '    ____   ____  _    _ ______ _______ _____ ____  ______',
  '   / __ \\ / __ \\| |  / / ____/|__  __//_  _// __ \\/ ____/',
  '  / / / // / / /| | / / __/     / /    / / / / / / __/',
  ' / /_/ // /_/ / | |/ / /___    / /   _/ /_/ /_/ / /___',
  '/_____/ \\____/  |___/_____/   /_/   /____/_____/_____/',
];

export interface BannerShape {
  /** The narrow middle rows' lengths; the first is the banner (or a tag row for "lamplight"). */
  middle?: readonly number[];
  /** The wide row 12's text, from column 0. */
  live?: string;
  credits?: number;
}

/** Words of the given length, ending in a full stop. */
const words = (length: number, seed: number) =>
  `${'the night is long and every lamp is watching you '.repeat(3).slice(seed, seed + length - 1)}.`;

export function narrowBanner(name: ScreenName, shape: BannerShape = {}): ScreenRows {
  const middle = shape.middle ?? (name === 'lamplight' ? [30, 20] : [26, 30, 22]);
  const rows: ScreenRow[] = [
    ...wireAndLamps(40, NARROW_THEMES[name].lamps),
    ...NARROW_LOGO.map((line, i) => textRow(line.slice(0, 40), ['W', 'Y', 'o'][i])),
  ];
  const kinds: ScreenRowKind[] = ['wire', 'lamp', 'lamp', 'lamp', 'lamp', 'logo', 'logo', 'logo'];
  if (name === 'hunger') {
    rows.push(textRow('~ crumbs of a feast ~', 'U', 9));
    kinds.push('crumb');
  }
  middle.forEach((length, i) => {
    rows.push(textRow(words(length, i * 7), i === 0 ? 'C' : 'w', 2));
    kinds.push(name === 'lamplight' ? 'tag' : i === 0 ? 'banner' : 'live');
  });
  rows.push([]);
  kinds.push('blank');
  const credits = ['-- Based on ROM 2.4 --', 'Merc 2.1, DikuMUD', 'Dovetide since 2019'].slice(0, shape.credits ?? 3);
  for (const line of credits) {
    rows.push(textRow(line, 'D', 2));
    kinds.push('cred');
  }
  return { rows, kinds };
}

export function wideBanner(name: ScreenName, shape: BannerShape = {}): ScreenRows {
  const spans = WIDE_THEMES[name]?.lamps ?? NARROW_THEMES[name].lamps;
  const rows: ScreenRow[] = [...wireAndLamps(80, spans), ...WIDE_LOGO.map((line, i) => textRow(line, ['W', 'Y', 'Y', 'O', 'o'][i], 10))];
  const kinds: ScreenRowKind[] = ['wire', 'lamp', 'lamp', 'lamp', 'lamp', 'logo', 'logo', 'logo', 'logo', 'logo'];
  rows.push(name === 'hunger' ? textRow('~ the crumbs of a long feast ~', 'U', 24) : []);
  kinds.push(name === 'hunger' ? 'crumb' : 'blank');
  const lamplight = name === 'lamplight';
  rows.push(
    textRow('Tonight the dream is deep, and the lamps burn low', 'C', 14),
    textRow(shape.live ?? `${' '.repeat(18)}Who walks the wire tonight? Not you, not yet.`, 'w'),
  );
  kinds.push(lamplight ? 'tag' : 'banner', lamplight ? 'tag' : 'live');
  rows.push([]);
  kinds.push('blank');
  for (const line of [
    'Based on ROM 2.4 (c) 1993-1998 Russ Taylor',
    'Merc 2.1 by Hatchet, Furey and Kahn',
    'DikuMUD by Hans, Katja, Tom, Michael and Sebastian',
  ].slice(0, shape.credits ?? 3)) {
    rows.push(textRow(line, 'D', 2));
    kinds.push('cred');
  }
  return { rows, kinds };
}
