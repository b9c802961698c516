// A game line keeps its pieces as text, and its time, for as long as its nodes are what those
// pieces make. Written off the page, it has no nodes until something needs them: in a flood most
// lines scroll past between two drawings and are never drawn, painted or read. Shown, it keeps its
// pieces beside the spans they made, so that once it is far again it can be put away as data.
// Whatever changes a line's nodes makes them its own first, and the pieces are forgotten.
import type { KeptLines } from '../../core/text/kept-lines';
import { gameLine, keepsSpaces, shownTemplates, stamp, textSpan } from './line-markup';

/**
 * A line's text and time, whether its spans were made, then each piece's style keys (`foreKey`,
 * `backKey`) and where its text ends. Flat, of numbers but for the text, which is one string: a
 * long scrollback of such lines holds few objects, and no span template.
 */
type Pieces = (string | number)[];

const kept = new WeakMap<Element, Pieces>();

const SHOWN = 2;
const FIRST_PIECE = 3;

/** A chunk's lines kept as data, and the elements of those that keep theirs. */
export type KeptChunk = KeptLines<Element>;

/** From now on the line keeps its pieces and its time; its spans wait until it shows. */
export function deferPieces(line: Element, time: number): void {
  kept.set(line, ['', time, 0]);
}

/**
 * Keeps a piece of text for a line that keeps its pieces; false when the caller makes the span
 * itself (the line shows already, or its nodes are its own).
 */
export function keepPiece(line: Element, fore: number, back: number, text: string): boolean {
  const pieces = kept.get(line);
  if (!pieces) return false;
  const joined = (pieces[0] as string) + text;
  pieces[0] = joined;
  pieces.push(fore, back, joined.length);
  return pieces[SHOWN] === 0;
}

/**
 * Adds text to the line's last piece; false when the caller adds it to the last span itself (the
 * line shows already, or its nodes are its own).
 */
export function extendLastPiece(line: Element, text: string): boolean {
  const pieces = kept.get(line);
  if (!pieces) return false;
  if (pieces.length > FIRST_PIECE) {
    pieces[0] = (pieces[0] as string) + text;
    pieces[pieces.length - 1] = (pieces[0] as string).length;
  }
  return pieces[SHOWN] === 0;
}

function makeSpans(line: Element, pieces: Pieces): void {
  stamp(line, pieces[1] as number);
  const templates = shownTemplates(line.ownerDocument);
  const text = pieces[0] as string;
  // Most lines hold no white space that would collapse: they are looked at once, not piece by piece.
  const loose = keepsSpaces(text);
  let start = 0;
  for (let i = FIRST_PIECE; i < pieces.length; i += 3) {
    const end = pieces[i + 2] as number;
    const template = templates.of(pieces[i] as number, pieces[i + 1] as number);
    line.appendChild(textSpan(template, text.slice(start, end), loose && keepsSpaces(text, start, end)));
    start = end;
  }
}

/** Makes the line's spans to show or read them; it keeps its pieces. */
export function showLine(line: Element): void {
  const pieces = kept.get(line);
  if (!pieces || pieces[SHOWN] === 1) return;
  pieces[SHOWN] = 1;
  makeSpans(line, pieces);
}

/** Shows every line of a chunk. */
export function showLines(parent: ParentNode): void {
  for (const line of parent.children) showLine(line);
}

/** Before its nodes change: the line gets them if it had none, and they are its own from now on. */
export function fillLine(line: Element): void {
  showLine(line);
  kept.delete(line);
}

/**
 * Puts the line away as data when it is a plain game line whose nodes are what its pieces make;
 * false for any other, which keeps its element.
 */
export function keepAsData(line: Element, into: KeptChunk): boolean {
  // Any other class (deferred, staged, a prompt) is state of the element's own.
  const pieces = line.className === 'line' ? kept.get(line) : undefined;
  if (!pieces) return false;
  into.addData(pieces[0] as string, pieces[1] as number, pieces as number[], FIRST_PIECE);
  return true;
}

/** The game line at `index` of what was kept as data, made again and showing. */
export function remadeLine(doc: Document, from: KeptChunk, index: number): Element {
  const line = gameLine(doc, null);
  const pieces: Pieces = [from.textOf(index), from.timeOf(index), 0];
  from.copyPieces(index, pieces);
  kept.set(line, pieces);
  showLine(line);
  return line;
}

export function lineText(line: Element): string {
  const pieces = kept.get(line);
  return pieces ? (pieces[0] as string) : (line.textContent ?? '');
}

export function lineLength(line: Element): number {
  return lineText(line).length;
}

export function hasText(line: Element): boolean {
  const pieces = kept.get(line);
  return pieces ? pieces.length > FIRST_PIECE : line.firstChild !== null;
}
