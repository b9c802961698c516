// Reads a login banner's rows by the game's fixed layout: the wire and lanterns, the logo, the
// crumbs, the night's words and the credits. Anything off the layout answers null (plain text).
import type { ScreenRow, ScreenRowKind, ScreenRows } from './login-screen-types';
import { isBlankRow, rowText } from './screen-rows';

const CREDIT = '-- Based on ROM';

export function classifyScreen(name: string, narrow: boolean, rows: readonly ScreenRow[]): ScreenRows | null {
  const set = (i: number) => i < rows.length && !isBlankRow(rows[i]);
  if (![0, 5, 6, 7].every(set)) return null;
  const kinds: ScreenRowKind[] = rows.map(() => 'blank');
  kinds[0] = 'wire';
  for (let i = 1; i <= 4 && i < rows.length; i++) kinds[i] = 'lamp';
  const done = narrow ? narrowKinds(name, rows, kinds, set) : wideKinds(name, rows, kinds, set);
  return done ? { rows: rows.slice(), kinds } : null;
}

function wideKinds(name: string, rows: readonly ScreenRow[], kinds: ScreenRowKind[], set: (i: number) => boolean): boolean {
  if (rows.length !== 17 && rows.length !== 18) return false;
  if (![8, 9, 11, 12, 14, 15, 16].every(set) || set(13) || !rowText(rows[14]).includes('Based on ROM')) return false;
  for (let i = 5; i <= 9; i++) kinds[i] = 'logo';
  if (set(10)) kinds[10] = 'crumb';
  [kinds[11], kinds[12]] = name === 'lamplight' ? ['tag', 'tag'] : ['banner', 'live'];
  for (let i = 14; i <= 16; i++) kinds[i] = 'cred';
  return true;
}

function narrowKinds(name: string, rows: readonly ScreenRow[], kinds: ScreenRowKind[], set: (i: number) => boolean): boolean {
  for (let i = 5; i <= 7; i++) kinds[i] = 'logo';
  let middle = 8;
  if (name === 'hunger') {
    if (!set(8)) return false;
    kinds[8] = 'crumb';
    middle = 9;
  }
  let credits = middle;
  while (credits < rows.length && !rowText(rows[credits]).includes(CREDIT)) credits++;
  if (credits === rows.length) return false;
  const words: number[] = [];
  for (let i = middle; i < credits; i++) if (set(i)) words.push(i);
  const tags = name === 'lamplight';
  if (tags ? words.length !== 2 : words.length < 2 || words.length > 3) return false;
  words.forEach((i, n) => (kinds[i] = tags ? 'tag' : n === 0 ? 'banner' : 'live'));
  let i = credits;
  for (; set(i); i++) kinds[i] = 'cred';
  for (; i < rows.length; i++) if (set(i)) return false;
  return true;
}
