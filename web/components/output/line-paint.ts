// Paints automation effects into a displayed line: colour spans around ranges and substituted
// text. Only text-node data changes and colours are set as style properties, so nothing a game
// or a rule sends becomes markup.
import { WHOLE_LINE, type LineEffects } from '../../core/automation/line-effects';
import { paintColour, type LinePainter, type RangeColours } from '../../core/automation/line-painter';
import { keepSpacesFor } from './line-markup';
import { fillLine } from './line-pieces';

interface Placed {
  node: Text;
  /** Offset of the node's first character in the line text. */
  at: number;
}

/** The line's text nodes in document order with their offsets, taken before any change. */
function textNodes(line: HTMLElement): Placed[] {
  const walker = line.ownerDocument.createTreeWalker(line, NodeFilter.SHOW_TEXT);
  const placed: Placed[] = [];
  let at = 0;
  for (let node = walker.nextNode() as Text | null; node !== null; node = walker.nextNode() as Text | null) {
    placed.push({ node, at });
    at += node.data.length;
  }
  return placed;
}

export function wrapRange(line: HTMLElement, start: number, end: number, colours: RangeColours): void {
  const fg = paintColour(colours.fg);
  const bg = paintColour(colours.bg);
  if ((fg === '' && bg === '') || start >= end) return;
  for (const { node, at } of textNodes(line)) {
    const from = Math.max(0, start - at);
    const to = Math.min(node.data.length, end - at);
    if (from >= to) continue;
    const middle = from > 0 ? node.splitText(from) : node;
    if (to - from < middle.data.length) middle.splitText(to - from);
    const span = line.ownerDocument.createElement('span');
    if (fg !== '') span.style.color = fg;
    if (bg !== '') span.style.background = bg;
    middle.parentNode!.insertBefore(span, middle);
    span.appendChild(middle);
  }
}

export function replaceRange(line: HTMLElement, start: number, end: number, text: string): void {
  if (start >= end) return;
  let first = true;
  for (const { node, at } of textNodes(line)) {
    const from = Math.max(0, start - at);
    const to = Math.min(node.data.length, end - at);
    if (from >= to) continue;
    node.replaceData(from, to - from, first ? text : '');
    first = false;
  }
}

/**
 * Puts `text` in at an offset of the line: into the node a replace emptied there, so it takes that
 * node's colours, else into the last node that reaches the offset. Outside the text it changes nothing.
 */
export function insertText(line: HTMLElement, at: number, text: string): void {
  let into: Placed | null = null;
  for (const placed of textNodes(line)) {
    if (placed.at > at || at > placed.at + placed.node.data.length) continue;
    into = placed;
    if (placed.node.data === '') break;
  }
  into?.node.insertData(at - into.at, text);
}

export function applyLineEffects(line: HTMLElement, effects: LineEffects): void {
  for (const span of effects.highlights) {
    if (span.start !== WHOLE_LINE) wrapRange(line, span.start, span.end, span);
    else {
      const bg = paintColour(span.bg);
      if (bg !== '') line.style.background = bg;
      if (span.fg !== '') wrapRange(line, 0, line.textContent?.length ?? 0, { fg: span.fg, bg: '' });
    }
  }
  for (let i = effects.substitutions.length - 1; i >= 0; i--) {
    const { start, end, text } = effects.substitutions[i];
    replaceRange(line, start, end, text);
  }
}

/** The tab's painter: a line written off the page gets its nodes before they change. */
function filled(line: unknown): HTMLElement {
  fillLine(line as HTMLElement);
  return line as HTMLElement;
}

/** Text a rule changed may have left spaces side by side, or at an end, where they would collapse. */
function retexted(line: HTMLElement): void {
  keepSpacesFor(line, line.textContent ?? '');
}

export const domLinePainter: LinePainter = {
  applyLineEffects: (line, effects) => {
    applyLineEffects(filled(line), effects);
    if (effects.substitutions.length > 0) retexted(line as HTMLElement);
  },
  wrapRange: (line, start, end, colours) => wrapRange(filled(line), start, end, colours),
  replaceRange: (line, start, end, text) => {
    replaceRange(filled(line), start, end, text);
    retexted(line as HTMLElement);
  },
  insertText: (line, at, text) => {
    insertText(filled(line), at, text);
    retexted(line as HTMLElement);
  },
};
