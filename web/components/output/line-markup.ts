// The line elements the view shows and the log writes out. Game text enters only as text
// nodes and colours only through the style object, so server text never becomes markup.
import { explicitForeground, styleToCss } from '../../core/text/style-css';
import { ByStyleKeys, keyedStyle } from '../../core/text/style-key';
import type { TextStyle } from '../../core/text/styles';
import type { EchoSegment } from '../../core/text/echo-segment';

export type OtherLineKind = 'system' | 'error' | 'debug' | 'script';

/** Distinct styles whose span templates are kept; past this the cache starts again. */
export const MAX_SPAN_TEMPLATES = 512;

/** An empty span carrying one run's classes, inline colours and (when wanted) its unadjusted foreground. */
function spanTemplate(doc: Document, style: TextStyle, keepForeground: boolean): HTMLSpanElement {
  const span = doc.createElement('span');
  const { cls, css } = styleToCss(style);
  if (cls) span.className = cls;
  if (css) span.style.cssText = css;
  if (keepForeground) {
    const fg = explicitForeground(style);
    if (fg !== null) span.setAttribute('data-fg', fg);
  }
  return span;
}

/**
 * Span templates by style keys, so runs of the same style share one computed class list and inline
 * colour; emptied when the theme's colours change, since adjusted colours depend on them.
 */
export class SpanTemplates extends ByStyleKeys<HTMLSpanElement> {
  constructor(doc: Document, keepForeground: boolean) {
    super(MAX_SPAN_TEMPLATES, (fore, back) => spanTemplate(doc, keyedStyle(fore, back), keepForeground));
  }
}

/** The templates of the spans that show, one set for each document: every view's lines share it. */
const shown = new WeakMap<Document, SpanTemplates>();

export function shownTemplates(doc: Document): SpanTemplates {
  let templates = shown.get(doc);
  if (!templates) {
    templates = new SpanTemplates(doc, true);
    shown.set(doc, templates);
  }
  return templates;
}

/** The class of a span or line whose white space shows as it is; elsewhere a game line collapses it. */
const KEEP_SPACES = 'keep-spaces';

const SPACE = 32;

/**
 * Whether `text.slice(start, end)`, a part of a line whose text is `text`, holds white space that
 * collapsing would change: a tab, a space beside another, or one at either end of the line.
 */
export function keepsSpaces(text: string, start = 0, end = text.length): boolean {
  for (let i = text.indexOf(' ', start); i !== -1 && i < end; i = text.indexOf(' ', i + 1))
    if (i === 0 || i === text.length - 1 || text.charCodeAt(i - 1) === SPACE || text.charCodeAt(i + 1) === SPACE) return true;
  const tab = text.indexOf('\t', start);
  return tab !== -1 && tab < end;
}

/** Marks the element to keep its white space when `text` (all it holds, or what went into it) needs it. */
export function keepSpacesFor(element: Element, text: string): void {
  if (keepsSpaces(text)) element.classList.add(KEEP_SPACES);
}

/** A copy of `template` holding `text` (appended as a text node, never parsed). */
export function textSpan(template: HTMLSpanElement, text: string, keepSpaces = false): HTMLSpanElement {
  const span = template.cloneNode(false) as HTMLSpanElement;
  span.textContent = text;
  if (keepSpaces) span.classList.add(KEEP_SPACES);
  return span;
}

/** Dates a line, for its hover stamp and the log. */
export function stamp(line: Element, time: number): void {
  line.setAttribute('data-t', String(time));
}

function stampedLine(doc: Document, className: string, time: number | null): HTMLDivElement {
  const line = doc.createElement('div');
  line.className = className;
  if (time !== null) stamp(line, time);
  return line;
}

/** A bare game line for each document, to clone. */
const bareLines = new WeakMap<Document, HTMLDivElement>();

/**
 * A game line; one made without its time is stamped later. Cloned, not made afresh: clones share
 * their attributes' storage until one of them changes, and a long scrollback of lines not yet
 * stamped then keeps one copy of it, not one a line.
 */
export function gameLine(doc: Document, time: number | null): HTMLDivElement {
  let bare = bareLines.get(doc);
  if (!bare) {
    bare = stampedLine(doc, 'line', null);
    bareLines.set(doc, bare);
  }
  const line = bare.cloneNode(false) as HTMLDivElement;
  if (time !== null) stamp(line, time);
  return line;
}

export function otherLine(doc: Document, kind: OtherLineKind, text: string, time: number): HTMLDivElement {
  const line = stampedLine(doc, `line ${kind}`, time);
  line.textContent = text;
  return line;
}

/** An error line's text once the same error came `times` more times right after it. */
export const repeatedText = (text: string, times: number): string =>
  `${text} (repeated ${times.toLocaleString('en')} ${times === 1 ? 'time' : 'times'})`;

/** One script line from its coloured segments. */
export function scriptLine(doc: Document, segments: readonly EchoSegment[], time: number): HTMLDivElement {
  const line = stampedLine(doc, 'line script', time);
  for (const segment of segments) {
    if (!segment.text) continue;
    const span = doc.createElement('span');
    if (segment.fg) span.style.color = segment.fg;
    if (segment.bg) span.style.background = segment.bg;
    span.textContent = segment.text;
    line.appendChild(span);
  }
  return line;
}

/** Segments cut at their line feeds into the segments of each line; every line feed starts a line. */
export function splitSegmentLines(segments: readonly EchoSegment[]): EchoSegment[][] {
  const lines: EchoSegment[][] = [[]];
  for (const segment of segments) {
    const pieces = segment.text.split('\n');
    pieces.forEach((text, i) => {
      if (i > 0) lines.push([]);
      if (text) lines[lines.length - 1].push({ text, fg: segment.fg, bg: segment.bg });
    });
  }
  return lines;
}

/** Whether the line holds nothing but an echo: with echoes hidden it shows nothing at all. */
export function onlyEcho(line: Element): boolean {
  return line.childElementCount === 1 && line.firstElementChild!.classList.contains('echo');
}

/** A command echo, hidden from screen readers (they heard the command typed). */
export function echoSpan(doc: Document, text: string, from?: string): HTMLSpanElement {
  const span = doc.createElement('span');
  span.className = 'echo';
  span.setAttribute('aria-hidden', 'true');
  span.textContent = text;
  if (from !== undefined) {
    const origin = doc.createElement('span');
    origin.className = 'from';
    origin.textContent = ` from ${from}`;
    span.appendChild(origin);
  }
  return span;
}
