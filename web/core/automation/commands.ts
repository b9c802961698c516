// The texts around a match: send templates filled with captures and variables, input split into
// commands on the separator, and speedwalks such as ".3n2e".

/** The command separator of a new profile, and of the automation when the profile is gone. */
export const DEFAULT_SEPARATOR = ';';

/** Steps a speedwalk count may ask for; a larger count takes this many. */
export const MAX_SPEEDWALK_COUNT = 99;

export type Direction = 'n' | 's' | 'e' | 'w' | 'u' | 'd';

/** Variable values by name; undefined when there is no such variable. */
export type VariableLookup = (name: string) => string | undefined;

/** "%%", "@@", "%" and a digit, or "@" and a variable name: the earliest first, one scan. */
const TEMPLATE_TOKEN = /%%|@@|%([0-9])|@([A-Za-z_][A-Za-z0-9_]*)/g;

/** Fills captures (%0 the whole match, %1 ...) and variables (@name) into a send or substitution text. */
export function fillTemplate(template: string, groups: readonly string[], lookup: VariableLookup): string {
  return template.replace(TEMPLATE_TOKEN, (token, digit: string | undefined, name: string | undefined) => {
    if (token === '%%') return '%';
    if (token === '@@') return '@';
    if (digit !== undefined) return groups[Number(digit)] ?? '';
    return lookup(name!) ?? token;
  });
}

/**
 * Splits an input line into commands; a backslash before the separator keeps it as text. Empty
 * pieces stay: removing blank ones is the caller's business.
 */
export function splitCommands(text: string, separator = DEFAULT_SEPARATOR): string[] {
  if (separator === '') return [text];
  const pieces: string[] = [];
  let piece = '';
  let i = 0;
  while (i < text.length) {
    if (text[i] === '\\' && text.startsWith(separator, i + 1)) {
      piece += separator;
      i += 1 + separator.length;
    } else if (text.startsWith(separator, i)) {
      pieces.push(piece);
      piece = '';
      i += separator.length;
    } else {
      piece += text[i];
      i += 1;
    }
  }
  pieces.push(piece);
  return pieces;
}

const SPEEDWALK = /^\.(?:[0-9]*[nsewud])+$/i;
const SPEEDWALK_STEP = /([0-9]*)([nsewud])/gi;

/** The directions of a speedwalk (".3n2e" gives n, n, n, e, e), or null when the text is none. */
export function parseSpeedwalk(text: string): Direction[] | null {
  const walk = text.trim();
  if (!SPEEDWALK.test(walk)) return null;
  const directions: Direction[] = [];
  for (const [, digits, letter] of walk.matchAll(SPEEDWALK_STEP)) {
    const count = digits === '' ? 1 : Math.min(Number(digits), MAX_SPEEDWALK_COUNT);
    const direction = letter.toLowerCase() as Direction;
    for (let i = 0; i < count; i++) directions.push(direction);
  }
  return directions;
}
