// Chunks far from what shows keep their lines off the page: the line elements stay as they are (the
// tab's handles, find's and the log's text) but out of the document, where the browser keeps no
// boxes, styles or paint for them. The chunk element goes off the page with its lines in it, and an
// empty chunk of the height they would take holds their place, so the scroll bar stays true and a
// flood's chunks leave the page without a line moved. Its lines go back into the page when it comes
// near.
import { wrappedRows } from '../../core/text/wrapped-rows';
import { onlyEcho } from './line-markup';
import { fillLines, lineLength } from './line-pieces';

/** How far above and below what shows chunks stay in the page, in heights of the pane. */
export const KEPT_NEAR = '200%';
/** The newest chunks always stay in the page: the tail's preview copies their lines. */
export const KEPT_NEWEST = 2;
/**
 * Screens of the newest lines kept in the page while the newest text is followed: more than the
 * observer's reach above what shows (`KEPT_NEAR` and the screen itself), or it would bring back
 * what was just taken off.
 */
export const KEPT_SCREENS = 4;
/**
 * Chunks that drifted far while the player reads older text go off the page only once no chunk has
 * gone in for this long, so scrolling back and forth does not rebuild them again and again.
 */
export const QUIET_MS = 300;
/** Chunks are taken off in slices of about this long, one a task, so a long scrollback never stalls a frame. */
export const STOW_SLICE_MS = 4;

/** What the lines' height is worked out from, as last measured. */
export interface LineGeometry {
  cols: number;
  linePx: number;
}

interface Stowed {
  /** The chunk as it was, off the page, its lines still in it. */
  lines: Element;
  /** The colour generation the lines were last coloured in. */
  colors: number;
}

export interface FarChunkHooks {
  /** Whether the chunk may leave the page now (no text in it is selected, no echo in it waits to be drawn). */
  stowable(chunk: Element): boolean;
  /** Works out the chunk's theme-adjusted colours again. */
  recolor(chunk: Element): void;
  /** The lines' geometry, for the height of lines that were never drawn. */
  geometry(): LineGeometry;
  /** Whether echoes are hidden (a line of nothing but an echo then takes no room). */
  hidingEcho(): boolean;
}

/** The rows a line takes on screen: none for one not displayed. */
function lineRows(line: Element, geometry: LineGeometry, hidingEcho: boolean): number {
  // Most lines are plain game lines, told by their class alone; not `classList`, which would make a
  // token list for every line taken off the page.
  if (line.className !== 'line' && line.matches('.pending')) return 0;
  if (hidingEcho && onlyEcho(line)) return 0;
  return wrappedRows(lineLength(line), geometry.cols);
}

export class FarChunks {
  private readonly stowed = new WeakMap<Element, Stowed>();
  /** Each stowed chunk's place in the page by the chunk itself, so a line knows where it belongs. */
  private readonly owners = new WeakMap<Node, Element>();
  /** Chunks last seen outside the kept distance, with the height they had there. */
  private readonly far = new Map<Element, number>();
  /** Chunks sealed since the last look, observed once they are among the lines. */
  private readonly sealed: Element[] = [];
  private readonly observer: IntersectionObserver | null;
  private colors = 0;
  private timer: ReturnType<typeof setTimeout> | undefined;
  /** The pane was seen with no height (its tab hidden): what was learnt then is worth nothing. */
  private blind = false;

  constructor(
    private readonly lines: HTMLElement,
    pane: HTMLElement,
    private readonly hooks: FarChunkHooks,
  ) {
    const Observer = pane.ownerDocument.defaultView?.IntersectionObserver;
    this.observer = Observer ? new Observer((entries) => this.seen(entries), { root: pane, rootMargin: `${KEPT_NEAR} 0px` }) : null;
  }

  /** A chunk that is full: from now on it may leave the page while far. */
  seal(chunk: Element): void {
    if (this.observer) this.sealed.push(chunk);
  }

  /**
   * Chunks about to go into the page: each one that would be far from the newest text at once stays
   * off it. In a flood most lines scroll past between two drawings and are never drawn at all.
   */
  arriving(waiting: ParentNode, rows: number): void {
    if (!this.observer) return;
    this.keepNewest(waiting, rows);
  }

  /**
   * Chunks went into the lines. While the newest text is followed, every chunk older than the
   * newest few screens leaves the page; while the player reads older text, the observer decides.
   */
  attached(rows: number, following: boolean): void {
    let kept = 0;
    for (const chunk of this.sealed) {
      if (chunk.parentElement === this.lines) this.observer!.observe(chunk);
      // Still waiting among the arrivals; a chunk trimmed meanwhile has no parent at all.
      else if (chunk.parentNode) this.sealed[kept++] = chunk;
    }
    this.sealed.length = kept;
    if (following && this.observer) this.keepNewest(this.lines, rows);
    this.later(QUIET_MS);
  }

  /** The lines the chunk holds, in the page or not. */
  linesOf(chunk: Element): HTMLCollection {
    return (this.stowed.get(chunk)?.lines ?? chunk).children;
  }

  lineCount(chunk: Element): number {
    return this.linesOf(chunk).length;
  }

  /** The stowed chunk a line is kept in, or null for a line in the page (or in no chunk). */
  chunkOf(line: Node): Element | null {
    const parent = line.parentNode;
    return parent ? (this.owners.get(parent) ?? null) : null;
  }

  /** Puts a stowed chunk's lines back into the page, into the chunk that held their place. */
  unstow(chunk: Element): void {
    const record = this.stowed.get(chunk);
    if (!record) return;
    this.stowed.delete(chunk);
    this.owners.delete(record.lines);
    (chunk as HTMLElement).style.removeProperty('height');
    chunk.classList.remove('stowed');
    fillLines(record.lines);
    chunk.append(...record.lines.children);
    if (record.colors !== this.colors) this.hooks.recolor(chunk);
  }

  /** A line of a stowed chunk was shown, hidden or removed: its place keeps the height of what is left. */
  changed(chunk: Element): void {
    const record = this.stowed.get(chunk);
    if (record) (chunk as HTMLElement).style.height = `${this.heightOf(record.lines)}px`;
  }

  /** The theme's colours changed: stowed chunks take them when they come back. */
  recolored(): void {
    this.colors++;
  }

  /** A chunk that left the view (trimmed, or emptied). */
  forget(chunk: Element): void {
    this.observer?.unobserve(chunk);
    this.far.delete(chunk);
    const record = this.stowed.get(chunk);
    if (record) this.owners.delete(record.lines);
    this.stowed.delete(chunk);
  }

  disconnect(): void {
    clearTimeout(this.timer);
    this.observer?.disconnect();
    this.far.clear();
    this.sealed.length = 0;
  }

  /** Stows every sealed chunk of `parent` but the newest that fill `KEPT_SCREENS` screens. */
  private keepNewest(parent: ParentNode, rows: number): void {
    let newest = 0;
    let kept = 0;
    for (let chunk = parent.lastElementChild, older; chunk; chunk = older) {
      // Taken before a stow, which puts another element in the chunk's place.
      older = chunk.previousElementSibling;
      if (newest < KEPT_NEWEST || kept < KEPT_SCREENS * rows) {
        newest++;
        kept += this.lineCount(chunk);
      } else if (this.mayStow(chunk)) this.stow(chunk, this.far.get(chunk));
    }
  }

  /** The next sweep in `ms`; a later call puts it off again. */
  private later(ms: number): void {
    clearTimeout(this.timer);
    this.timer = setTimeout(() => this.sweep(), ms);
  }

  /** Stows far chunks that may go now, for one slice; what is left goes in the next. */
  private sweep(): void {
    this.timer = undefined;
    const until = performance.now() + STOW_SLICE_MS;
    for (const [chunk, height] of this.far) {
      if (performance.now() >= until) {
        this.later(0);
        return;
      }
      if (chunk.parentElement !== this.lines || this.stowed.has(chunk)) this.far.delete(chunk);
      else if (this.mayStow(chunk) && this.olderThanNewest(chunk)) this.stow(chunk, height);
    }
  }

  private seen(entries: IntersectionObserverEntry[]): void {
    for (const entry of entries) {
      if (!entry.rootBounds || entry.rootBounds.height === 0) {
        this.blind = true;
        continue;
      }
      if (this.blind) {
        this.blind = false;
        this.lookAgain();
        return;
      }
      const chunk = entry.target;
      if (entry.isIntersecting) {
        this.far.delete(chunk);
        this.unstow(chunk);
      } else if (entry.boundingClientRect.height > 0 && !this.stowed.has(chunk)) {
        this.far.set(chunk, entry.boundingClientRect.height);
      }
    }
    if (this.timer === undefined) this.later(QUIET_MS);
  }

  /** Observes every sealed chunk afresh, so each reports where it now is. */
  private lookAgain(): void {
    this.observer!.disconnect();
    this.far.clear();
    for (const chunk of this.lines.children) if (chunk.classList.contains('sealed')) this.observer!.observe(chunk);
  }

  private mayStow(chunk: Element): boolean {
    return chunk.classList.contains('sealed') && !this.stowed.has(chunk) && this.hooks.stowable(chunk);
  }

  private olderThanNewest(chunk: Element): boolean {
    let later = chunk.nextElementSibling;
    for (let i = 1; i < KEPT_NEWEST && later; i++) later = later.nextElementSibling;
    return later !== null;
  }

  /** The height the lines take, worked out from their text: a chunk that never showed has no other. */
  private heightOf(lines: Element): number {
    const geometry = this.hooks.geometry();
    const hidingEcho = this.hooks.hidingEcho();
    let rows = 0;
    for (const line of lines.children) rows += lineRows(line, geometry, hidingEcho);
    return rows * geometry.linePx;
  }

  /**
   * Takes the chunk off the page with its lines, an empty chunk of their height in its place, which
   * is the chunk from now on; `height` is the one it was drawn at, when known.
   */
  private stow(chunk: Element, height?: number): void {
    const place = chunk.ownerDocument.createElement('div');
    place.className = chunk.className;
    place.classList.add('stowed');
    place.style.height = `${height ?? this.heightOf(chunk)}px`;
    chunk.replaceWith(place);
    this.stowed.set(place, { lines: chunk, colors: this.colors });
    this.owners.set(chunk, place);
    this.far.delete(chunk);
    // A chunk still waiting to go in is observed once it is among the lines; one there already, now.
    const waiting = this.sealed.indexOf(chunk);
    if (waiting !== -1) this.sealed[waiting] = place;
    else {
      this.observer?.unobserve(chunk);
      this.observer?.observe(place);
    }
  }
}
