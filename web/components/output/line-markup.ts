// The line elements the view shows and the log writes out. Game text enters only as text
// nodes and colours only through the style object, so server text never becomes markup.
import { explicitForeground, styleToCss } from '../../core/text/style-css';
import type { TextStyle } from '../../core/text/styles';
import type { EchoSegment } from '../../core/text/echo-segment';

export type OtherLineKind = 'system' | 'error' | 'debug' | 'script';

/** An empty span carrying one run's classes, inline colours and (when wanted) its unadjusted foreground. */
export function spanTemplate(doc: Document, style: TextStyle, keepForeground: boolean): HTMLSpanElement {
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

/** A copy of `template` holding `text`. */
export function textSpan(template: HTMLSpanElement, text: string): HTMLSpanElement {
  const span = template.cloneNode(false) as HTMLSpanElement;
  span.appendChild(template.ownerDocument.createTextNode(text));
  return span;
}

function stampedLine(doc: Document, className: string, time: number): HTMLDivElement {
  const line = doc.createElement('div');
  line.className = className;
  line.setAttribute('data-t', String(time));
  return line;
}

export function gameLine(doc: Document, time: number): HTMLDivElement {
  return stampedLine(doc, 'line', time);
}

export function otherLine(doc: Document, kind: OtherLineKind, text: string, time: number): HTMLDivElement {
  const line = stampedLine(doc, `line ${kind}`, time);
  line.textContent = text;
  return line;
}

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
