// A game line written off the page keeps its pieces as text until something needs its nodes. In a
// flood most lines scroll past between two drawings: they are never drawn, painted or read, and
// their spans are never made. Whatever goes into the page, or reads or changes a line's nodes,
// fills the line first.
import { textSpan } from './line-markup';

interface Pieces {
  templates: HTMLSpanElement[];
  texts: string[];
  length: number;
}

const waiting = new WeakMap<Element, Pieces>();

/** From now on the line keeps its pieces until it is filled. */
export function deferPieces(line: Element): void {
  waiting.set(line, { templates: [], texts: [], length: 0 });
}

/** Keeps a piece of text for a deferred line; false when the line already has its nodes. */
export function keepPiece(line: Element, template: HTMLSpanElement, text: string): boolean {
  const pieces = waiting.get(line);
  if (!pieces) return false;
  pieces.templates.push(template);
  pieces.texts.push(text);
  pieces.length += text.length;
  return true;
}

/** Adds text to a deferred line's last piece; false when the line already has its nodes. */
export function extendLastPiece(line: Element, text: string): boolean {
  const pieces = waiting.get(line);
  if (!pieces) return false;
  if (pieces.texts.length > 0) {
    pieces.texts[pieces.texts.length - 1] += text;
    pieces.length += text.length;
  }
  return true;
}

/** Makes a deferred line's spans. */
export function fillLine(line: Element): void {
  const pieces = waiting.get(line);
  if (!pieces) return;
  waiting.delete(line);
  for (let i = 0; i < pieces.texts.length; i++) line.appendChild(textSpan(pieces.templates[i], pieces.texts[i]));
}

/** Fills every line of a chunk (or of a chunk's kept lines). */
export function fillLines(parent: ParentNode): void {
  for (const line of parent.children) fillLine(line);
}

export function lineText(line: Element): string {
  const pieces = waiting.get(line);
  return pieces ? pieces.texts.join('') : (line.textContent ?? '');
}

export function lineLength(line: Element): number {
  return waiting.get(line)?.length ?? line.textContent?.length ?? 0;
}

export function hasText(line: Element): boolean {
  const pieces = waiting.get(line);
  return pieces ? pieces.texts.length > 0 : line.firstChild !== null;
}
