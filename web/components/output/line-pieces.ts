// A game line written off the page keeps its pieces as text, and its time, until something needs
// its nodes. In a flood most lines scroll past between two drawings: they are never drawn, painted
// or read, and their spans and stamp are never made. Whatever goes into the page, or reads or
// changes a line's nodes, fills the line first.
import { stamp, textSpan } from './line-markup';

/**
 * A deferred line's text and time, then each span's template and where its text ends. Flat, and
 * with the text in one string, so a long scrollback of such lines holds few objects.
 */
type Pieces = (string | HTMLSpanElement | number)[];

const waiting = new WeakMap<Element, Pieces>();

const FIRST = 2;

/** From now on the line keeps its pieces and its time until it is filled. */
export function deferPieces(line: Element, time: number): void {
  waiting.set(line, ['', time]);
}

/** Keeps a piece of text for a deferred line; false when the line already has its nodes. */
export function keepPiece(line: Element, template: HTMLSpanElement, text: string): boolean {
  const pieces = waiting.get(line);
  if (!pieces) return false;
  const joined = (pieces[0] as string) + text;
  pieces[0] = joined;
  pieces.push(template, joined.length);
  return true;
}

/** Adds text to a deferred line's last piece; false when the line already has its nodes. */
export function extendLastPiece(line: Element, text: string): boolean {
  const pieces = waiting.get(line);
  if (!pieces) return false;
  if (pieces.length > FIRST) {
    pieces[0] = (pieces[0] as string) + text;
    pieces[pieces.length - 1] = (pieces[0] as string).length;
  }
  return true;
}

/**
 * The finished line's text as the view holds it (the same characters), kept in place of the one
 * pieced together here: the tab's handling reads the view's, so only one copy stays.
 */
export function settlePieces(line: Element, text: string): void {
  const pieces = waiting.get(line);
  if (pieces && (pieces[0] as string).length === text.length) pieces[0] = text;
}

/** Makes a deferred line's spans. */
export function fillLine(line: Element): void {
  const pieces = waiting.get(line);
  if (!pieces) return;
  waiting.delete(line);
  stamp(line, pieces[1] as number);
  const text = pieces[0] as string;
  let start = 0;
  for (let i = FIRST; i < pieces.length; i += 2) {
    const end = pieces[i + 1] as number;
    line.appendChild(textSpan(pieces[i] as HTMLSpanElement, text.slice(start, end)));
    start = end;
  }
}

/** Fills every line of a chunk (or of a chunk's kept lines). */
export function fillLines(parent: ParentNode): void {
  for (const line of parent.children) fillLine(line);
}

export function lineText(line: Element): string {
  const pieces = waiting.get(line);
  return pieces ? (pieces[0] as string) : (line.textContent ?? '');
}

export function lineLength(line: Element): number {
  return lineText(line).length;
}

export function hasText(line: Element): boolean {
  const pieces = waiting.get(line);
  return pieces ? pieces.length > FIRST : line.firstChild !== null;
}
