// The wide "lamplight" screen's own art: the wire, the logo, the taglines and the default credits.

export const WIRE_ROW = { first: 2, last: 73 } as const;
export const LANTERN_COLUMNS = [15, 33, 52, 70] as const;

/** Row 0: "-" from column 2 to 73, with "." at column 2 and where each lantern hangs. */
export function wireText(): string {
  const cells = Array.from({ length: WIRE_ROW.last + 1 }, (_, col): string => (col < WIRE_ROW.first ? ' ' : '-'));
  for (const col of [WIRE_ROW.first, ...LANTERN_COLUMNS]) cells[col] = '.';
  return cells.join('');
}

/** The game's name in slanted capitals, rows 5 to 9 from column 10. */
export const LOGO = [
  '     ____     ___   __     __  _____   _____   ___   ____    _____',
  '   /  _ \\   / _ \\  \\ \\   / / / ____/ /_   _/ /_ _/ /  _ \\  / ____/',
  '  / / / / / / / /  \\ \\ / /  /  _/     / /    / /  / / / / /  _/',
  ' / /_/ / / /_/ /   \\ V /   / /___    / /    / /  / /_/ / / /___',
  '/____/   \\___/     \\_/    /_____/   /_/   /___/ /____/  /_____/',
] as const;
export const LOGO_LETTERS = ['W', 'Y', 'Y', 'y', 'y'] as const;
export const LOGO_COLUMN = 10;

export const TAGLINE = 'The lanterns are lit. The watch holds.';
export const TAGLINE_AT = { row: 11, col: 16, from: 1500, step: 38 } as const;
export const SECOND_TAGLINE = 'Nobody here is sleeping.';
export const SECOND_TAGLINE_AT = { row: 12, col: 24, from: 3294, step: 52 } as const;

export const CREDITS_AT = { row: 14, col: 2, from: 4942, step: 250 } as const;
export const LOGO_FADE = { from: 500, step: 160 } as const;

export const DEFAULT_CREDITS = [
  'Based on ROM 2.4, copyright 1993-1998 Russ Taylor',
  'Merc 2.1 by Michael Chastain, Michael Quan and Mitchell Tse',
  'DikuMUD by Staerfeldt, Nyboe, Madsen, Seifert and Hammer',
] as const;
