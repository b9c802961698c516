// The client's own monospace fonts, their subsets, the game text's font list and the probe for
// monospace fonts installed on the computer.
import { normalizeFontName } from '../settings/normalize';
import { DEFAULT_FONT } from '../settings/settings';

export const SHIPPED_FONTS = ['JetBrains Mono', 'Cascadia Code'] as const;
export type ShippedFont = (typeof SHIPPED_FONTS)[number];

export type FontSubset = 'latin' | 'latin-ext' | 'cyrillic' | 'cyrillic-ext' | 'greek' | 'symbols2';

/** Each subset's Unicode range, the same for both families. */
export const SUBSET_RANGES: Readonly<Record<FontSubset, string>> = {
  latin:
    'U+0000-00FF, U+0131, U+0152-0153, U+02BB-02BC, U+02C6, U+02DA, U+02DC, U+0304, U+0308, U+0329, U+2000-206F, U+20AC, U+2122, U+2191, U+2193, U+2212, U+2215, U+FEFF, U+FFFD',
  'latin-ext':
    'U+0100-02BA, U+02BD-02C5, U+02C7-02CC, U+02CE-02D7, U+02DD-02FF, U+0304, U+0308, U+0329, U+1D00-1DBF, U+1E00-1E9F, U+1EF2-1EFF, U+2020, U+20A0-20AB, U+20AD-20C0, U+2113, U+2C60-2C7F, U+A720-A7FF',
  cyrillic: 'U+0301, U+0400-045F, U+0490-0491, U+04B0-04B1, U+2116',
  'cyrillic-ext': 'U+0460-052F, U+1C80-1C8A, U+20B4, U+2DE0-2DFF, U+A640-A69F, U+FE2E-FE2F',
  greek: 'U+0370-0377, U+037A-037F, U+0384-038A, U+038C, U+038E-03A1, U+03A3-03FF',
  symbols2: 'U+2000-2001, U+2004-2008, U+200A, U+23B8-23BD, U+2500-259F',
};

/** One face of a shipped family: where its WOFF2 bytes are (an asset or a data address). */
export interface FontFile {
  subset: FontSubset;
  weight: '400' | '700';
  url: string;
}

export const FONT_CANDIDATES: readonly string[] = [
  'Cascadia Mono',
  'Consolas',
  'Courier New',
  'Lucida Console',
  'SF Mono',
  'Menlo',
  'Monaco',
  'Fira Code',
  'Fira Mono',
  'Source Code Pro',
  'IBM Plex Mono',
  'Hack',
  'Inconsolata',
  'DejaVu Sans Mono',
  'Ubuntu Mono',
  'Noto Sans Mono',
  'Roboto Mono',
];

/** What follows the chosen fonts in every list; the page's style sheet starts with it alone. */
export const FALLBACK_FONTS = '"Cascadia Mono", Consolas, "SF Mono", Menlo, "Noto Sans Mono", monospace';

export function isShippedFont(name: string): name is ShippedFont {
  return (SHIPPED_FONTS as readonly string[]).includes(name);
}

/** The font-family list of the game text: the chosen font, then JetBrains Mono, then the fallbacks. */
export function fontStack(font: string): string {
  const chosen = normalizeFontName(font) ?? DEFAULT_FONT;
  const names = chosen === DEFAULT_FONT ? [chosen] : [chosen, DEFAULT_FONT];
  return [...names.map((name) => `"${name}"`), FALLBACK_FONTS].join(', ');
}

export const PROBE_TEXT = 'mmmmmmmmmmlli10OO@#WW';
export const PROBE_SIZE_PX = 48;
const GENERIC_FAMILIES = ['monospace', 'serif', 'sans-serif'] as const;

/** Width of PROBE_TEXT drawn in a CSS font-family list at the probe size. */
export type MeasureFont = (family: string) => number;

/** The candidates whose list "name", generic differs in width from the generic family alone, for any of three. */
export function probeFonts(measure: MeasureFont, candidates: readonly string[] = FONT_CANDIDATES): string[] {
  const base = GENERIC_FAMILIES.map((generic) => [generic, measure(generic)] as const);
  return candidates.filter((name) => base.some(([generic, width]) => measure(`"${name}", ${generic}`) !== width));
}
