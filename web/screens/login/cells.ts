// Characters as text elements, each in its letter's colour and knowing its place.
import type { ColourLetter, ScreenRow } from '../../core/screens/login-screen-types';
import { colourOf } from './colours';

export interface Cell extends HTMLSpanElement {
  qmRow: number;
  qmCol: number;
  qmLetter: ColourLetter;
}

export function letterSpan(char: string, letter: ColourLetter, row = 0, col = 0, doc: Document = document): Cell {
  const span = doc.createElement('span') as Cell;
  span.textContent = char;
  span.style.color = colourOf(letter);
  span.qmRow = row;
  span.qmCol = col;
  span.qmLetter = letter;
  return span;
}

/** A copy of the rows that later changes (blanked lantern cells) cannot reach back into. */
export function copyRows(rows: readonly ScreenRow[]): [string, ColourLetter][][] {
  return rows.map((row) => row.map(([char, letter]) => [char, letter]));
}

/** Text size: the user's font size unless the container is too narrow for the screen's columns. */
export const LINE_HEIGHT = 1.3;
export const DEFAULT_FONT_PX = 15;
const MIN_FONT_PX = 8;

export function screenFontSize(width: number, narrow: boolean, userPx: number): number {
  const fits = narrow ? (width - 20) / 24.6 : (width - 32) / 49;
  return Math.max(MIN_FONT_PX, Math.min(userPx > 0 ? userPx : DEFAULT_FONT_PX, fits));
}

/** The user's font size from the page's appearance, in px. */
export function userFontSize(doc: Document): number {
  const value = doc.defaultView?.getComputedStyle(doc.documentElement).getPropertyValue('--font-size') ?? '';
  const px = parseFloat(value);
  return Number.isFinite(px) && px > 0 ? px : DEFAULT_FONT_PX;
}
