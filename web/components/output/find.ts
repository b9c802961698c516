// The find bar's search over the scrollback, shown with the named highlight "qm-find".
import type { FindResult } from './types';

/** Matches collected at most, over all lines. */
export const MAX_FIND_MATCHES = 10_000;
export const FIND_HIGHLIGHT = 'qm-find';
const FIND_HIGHLIGHT_CSS = `::highlight(${FIND_HIGHLIGHT}){background-color:var(--accent);color:var(--on-accent)}`;

/**
 * A match by its chunk and place there: a chunk stays the same element as its lines leave the
 * page and come back, while lines kept as data are made again.
 */
interface Match {
  chunk: Element;
  index: number;
  start: number;
  end: number;
}

/** What find needs of the chunks whose lines may be off the page. */
export interface StowedChunks {
  /** Each line of the chunk with its place and text, and its element when it has one; false stops. */
  eachLine(chunk: Element, take: (index: number, text: string, line: Element | null) => boolean): void;
  unstow(chunk: Element): void;
}

const NONE: FindResult = { index: 0, total: 0 };

/** Lower case that keeps every offset: a character whose lower case is longer (İ) stays as it is. */
export function lowerKeepingOffsets(text: string): string {
  const lower = text.toLowerCase();
  if (lower.length === text.length) return lower;
  let kept = '';
  for (const char of text) {
    const one = char.toLowerCase();
    kept += one.length === char.length ? one : char;
  }
  return kept;
}

/** Named highlights where the display has them; without, find still moves and scrolls. */
function highlights(): HighlightRegistry | null {
  return typeof CSS !== 'undefined' && CSS.highlights && typeof Highlight !== 'undefined' ? CSS.highlights : null;
}

/**
 * The highlight's style rule is in the page only while a match is shown: any highlight rule makes
 * the browser work out highlight styles for every element, which slows every line written.
 */
class HighlightStyle {
  private sheet: CSSStyleSheet | null = null;

  constructor(private readonly doc: Document) {}

  show(): void {
    const win = this.doc.defaultView;
    if (!win || typeof win.CSSStyleSheet !== 'function' || !this.doc.adoptedStyleSheets) return;
    if (!this.sheet) {
      this.sheet = new win.CSSStyleSheet();
      this.sheet.replaceSync(FIND_HIGHLIGHT_CSS);
    }
    if (!this.doc.adoptedStyleSheets.includes(this.sheet)) this.doc.adoptedStyleSheets = [...this.doc.adoptedStyleSheets, this.sheet];
  }

  hide(): void {
    if (this.sheet && this.doc.adoptedStyleSheets.includes(this.sheet))
      this.doc.adoptedStyleSheets = this.doc.adoptedStyleSheets.filter((sheet) => sheet !== this.sheet);
  }
}

/** A range over characters start..end of the element's text. */
function textRange(element: Element, start: number, end: number): Range {
  const range = element.ownerDocument.createRange();
  const walker = element.ownerDocument.createTreeWalker(element, NodeFilter.SHOW_TEXT);
  let offset = 0;
  let started = false;
  for (let node = walker.nextNode() as Text | null; node; node = walker.nextNode() as Text | null) {
    const length = node.data.length;
    if (!started && start <= offset + length) {
      range.setStart(node, start - offset);
      started = true;
    }
    if (started && end <= offset + length) {
      range.setEnd(node, end - offset);
      break;
    }
    offset += length;
  }
  return range;
}

export class Finder {
  private matches: Match[] = [];
  private position = -1;
  private text = '';
  private readonly style: HighlightStyle;

  constructor(
    private readonly lines: HTMLElement,
    private readonly pane: HTMLElement,
    private readonly stowed: StowedChunks,
  ) {
    this.style = new HighlightStyle(lines.ownerDocument);
  }

  find(text: string, dir: 1 | -1): FindResult {
    const wanted = lowerKeepingOffsets(text);
    if (!wanted) {
      this.clear();
      return NONE;
    }
    // With nothing found yet, look again: text that arrived since may hold it.
    if (wanted !== this.text || this.matches.length === 0) return this.restart(wanted);
    return this.move(dir);
  }

  clear(): void {
    this.matches = [];
    this.position = -1;
    this.text = '';
    this.unhighlight();
  }

  private unhighlight(): void {
    highlights()?.delete(FIND_HIGHLIGHT);
    this.style.hide();
  }

  /** A new search shows the newest match. */
  private restart(wanted: string): FindResult {
    this.text = wanted;
    this.matches = this.collect(wanted);
    this.position = this.matches.length;
    return this.move(-1, true);
  }

  /** The match's line, put back into the page if it was off it; null when it no longer holds the match. */
  private element(match: Match): Element | null {
    if (match.chunk.parentElement !== this.lines) return null;
    this.stowed.unstow(match.chunk);
    const element = match.chunk.children[match.index];
    if (!element) return null;
    const text = lowerKeepingOffsets(element.textContent ?? '');
    return text.slice(match.start, match.end) === this.text ? element : null;
  }

  private move(dir: 1 | -1, fresh = false): FindResult {
    const total = this.matches.length;
    if (total === 0) {
      this.unhighlight();
      return NONE;
    }
    this.position = (((this.position + dir) % total) + total) % total;
    const match = this.matches[this.position];
    const element = this.element(match);
    // The lines changed since the search (trimmed, or a line dropped): search again, once.
    if (!element && !fresh) return this.restart(this.text);
    if (!element) {
      this.unhighlight();
      return NONE;
    }
    const range = textRange(element, match.start, match.end);
    const registry = highlights();
    if (registry) {
      registry.set(FIND_HIGHLIGHT, new Highlight(range));
      this.style.show();
    }
    this.centre(range);
    return { index: this.position + 1, total };
  }

  /** Every shown line and block, oldest first, except those behind a staged screen or still deferred. */
  private collect(wanted: string): Match[] {
    const matches: Match[] = [];
    for (const chunk of this.lines.children) {
      if (chunk.classList.contains('before-stage')) continue;
      this.stowed.eachLine(chunk, (index, lineText, line) => {
        // Not `classList`, which would make a token list for every line of the scrollback; a
        // line kept as data is a plain game line.
        if (line?.matches('.before-stage, .pending')) return true;
        const text = lowerKeepingOffsets(lineText);
        for (let at = text.indexOf(wanted); at !== -1; at = text.indexOf(wanted, at + wanted.length)) {
          matches.push({ chunk, index, start: at, end: at + wanted.length });
          if (matches.length >= MAX_FIND_MATCHES) return false;
        }
        return true;
      });
      if (matches.length >= MAX_FIND_MATCHES) break;
    }
    return matches;
  }

  private centre(range: Range): void {
    const rect = range.getBoundingClientRect();
    const pane = this.pane.getBoundingClientRect();
    this.pane.scrollTop += rect.top + rect.height / 2 - (pane.top + this.pane.clientHeight / 2);
  }
}
