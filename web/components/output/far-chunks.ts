// Chunks far from what shows keep their lines off the page, as data: the chunk stays in the page
// empty, at the height its lines would take, so the scroll bar stays true, and its lines are made
// again when it comes near. Where the browser keeps no boxes, styles or paint for them, this keeps
// no element or object a line either (see `KeptLines`). A chunk written off the page keeps its
// lines so from the start, and only those near the newest text are made when it goes in. A line
// whose nodes are its own keeps its element: the tab's handles (`resolve`, `retext`, Lua edits)
// stay good for it.
import { KeptLines } from '../../core/text/kept-lines';
import { wrappedRows } from '../../core/text/wrapped-rows';
import { onlyEcho } from './line-markup';
import { keepAsData, type KeptChunk, lineLength, lineText, remadeLine, showLine } from './line-pieces';

/** How far above and below what shows chunks stay in the page, in heights of the pane. */
export const KEPT_NEAR_SCREENS = 2;
/**
 * Screens of the newest lines kept in the page while the newest text is followed: what shows, and
 * a screen more for the first step back. The newest chunk is always among them, and the tail's
 * preview copies its lines. The rest of the observer's reach comes back only once the player reads
 * older text; while following, every chunk more would be laid out at each drawing of a flood, and
 * taken off again at the next.
 */
export const KEPT_SCREENS = 2;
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

export interface FarChunkHooks {
  /** Whether the chunk may leave the page now (no text in it is selected, no echo in it waits to be drawn). */
  stowable(chunk: Element): boolean;
  /** Works out the chunk's theme-adjusted colours again. */
  recolor(chunk: Element): void;
  /** The lines' geometry, for the height of lines that were never drawn. */
  geometry(): LineGeometry;
  /** Whether echoes are hidden (a line of nothing but an echo then takes no room). */
  hidingEcho(): boolean;
  /** Whether the newest text is followed (the pane kept at its bottom). */
  following(): boolean;
}

/** Whether the observed chunk shows in the pane itself, not only within the observer's reach around it. */
function inView(entry: IntersectionObserverEntry): boolean {
  const reach = entry.rootBounds!;
  const height = reach.height / (1 + 2 * KEPT_NEAR_SCREENS);
  const top = reach.top + KEPT_NEAR_SCREENS * height;
  return entry.boundingClientRect.bottom > top && entry.boundingClientRect.top < top + height;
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
  private readonly stowed = new WeakMap<Element, KeptChunk>();
  /** Stowed chunks still being written, off the page. */
  private readonly building = new WeakSet<Element>();
  /** The chunk each line kept by its element is stowed in. */
  private readonly owners = new WeakMap<Element, Element>();
  /** Chunks last seen outside the kept distance, with the height they had there. */
  private readonly far = new Map<Element, number>();
  /** Chunks sealed since the last look, observed once they are among the lines. */
  private readonly sealed: Element[] = [];
  private readonly observer: IntersectionObserver | null;
  /**
   * Chunks there were when the theme's colours changed: their lines' pieces keep the colours of
   * before, so lines made again from them are coloured anew.
   */
  private readonly stale = new WeakSet<Element>();
  private timer: ReturnType<typeof setTimeout> | undefined;
  /** The pane was seen with no height (its tab hidden): what was learnt then is worth nothing. */
  private blind = false;

  constructor(
    private readonly lines: HTMLElement,
    pane: HTMLElement,
    private readonly hooks: FarChunkHooks,
  ) {
    const Observer = pane.ownerDocument.defaultView?.IntersectionObserver;
    const rootMargin = `${KEPT_NEAR_SCREENS * 100}% 0px`;
    this.observer = Observer ? new Observer((entries) => this.seen(entries), { root: pane, rootMargin }) : null;
  }

  /** A chunk that is full: from now on it may leave the page while far. */
  seal(chunk: Element): void {
    if (this.observer) this.sealed.push(chunk);
  }

  /**
   * A new chunk, off the page: its lines go straight to data as they are added. In a flood most
   * lines scroll past between two drawings, and such a line is then never an element at all.
   */
  begin(chunk: Element): void {
    if (!this.observer) return;
    this.stowed.set(chunk, new KeptLines());
    this.building.add(chunk);
  }

  /** Whether the chunk's lines go to data as they are added. */
  builds(chunk: Element | null): boolean {
    return chunk !== null && this.building.has(chunk);
  }

  /** Adds a line to a stowed chunk, after those it holds: as data, or by its element when its nodes are its own. */
  add(chunk: Element, line: Element): void {
    const lines = this.stowed.get(chunk)!;
    if (keepAsData(line, lines)) return;
    lines.addOwn(line);
    this.owners.set(line, chunk);
  }

  /**
   * Chunks about to go into the page: those near the newest text (or holding an echo that waits to
   * be drawn) get their elements, the others go in as data, at their lines' height. `held`, the chunk
   * still filling that stays back, is left as it is.
   */
  arriving(waiting: ParentNode, rows: number, held: Element | null): void {
    if (!this.observer) return;
    this.fromNewest(waiting, rows, held, (chunk, near) => {
      if (!this.building.has(chunk)) return;
      if (near || !this.hooks.stowable(chunk)) this.unstow(chunk);
      else this.finish(chunk);
    });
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
    if (following && this.observer)
      this.fromNewest(this.lines, rows, null, (chunk, near) => {
        if (!near && this.mayStow(chunk)) this.stow(chunk, this.far.get(chunk));
      });
    this.later(QUIET_MS);
  }

  lineCount(chunk: Element): number {
    return this.stowed.get(chunk)?.count ?? chunk.childElementCount;
  }

  /**
   * Each line the chunk holds, in the page or not, with its place and text; a line kept as data
   * comes without an element. Stops when `take` answers false.
   */
  eachLine(chunk: Element, take: (index: number, text: string, line: Element | null) => boolean): void {
    const lines = this.stowed.get(chunk);
    if (!lines) {
      let index = 0;
      for (const line of chunk.children) if (!take(index++, lineText(line), line)) return;
      return;
    }
    for (let index = 0; index < lines.count; index++) {
      const own = lines.own(index);
      if (!take(index, own ? lineText(own) : lines.textOf(index), own)) return;
    }
  }

  /** The stowed chunk a line kept by its element is in, or null for a line in the page (or in no chunk). */
  chunkOf(line: Element): Element | null {
    return this.owners.get(line) ?? null;
  }

  /** Makes a stowed chunk's lines again, into the chunk that held their place. */
  unstow(chunk: Element): void {
    const lines = this.stowed.get(chunk);
    if (!lines) return;
    this.stowed.delete(chunk);
    this.building.delete(chunk);
    (chunk as HTMLElement).style.removeProperty('height');
    chunk.classList.remove('stowed');
    const made: Element[] = [];
    for (let index = 0; index < lines.count; index++) {
      const own = lines.own(index);
      if (!own) {
        made.push(remadeLine(chunk.ownerDocument, lines, index));
        continue;
      }
      this.owners.delete(own);
      // A line kept by its element may never have shown.
      showLine(own);
      made.push(own);
    }
    chunk.append(...made);
    if (this.stale.has(chunk)) this.hooks.recolor(chunk);
  }

  /** A line of a stowed chunk was shown or hidden: its place keeps the height of the lines. */
  changed(chunk: Element): void {
    const lines = this.stowed.get(chunk);
    if (lines) (chunk as HTMLElement).style.height = `${this.heightOf(lines)}px`;
  }

  /** Observes every sealed chunk afresh, so each reports where it now is. */
  lookAgain(): void {
    if (!this.observer) return;
    this.observer.disconnect();
    this.far.clear();
    for (const chunk of this.lines.children) if (chunk.classList.contains('sealed')) this.observer.observe(chunk);
  }

  /** Removes a line kept by its element from the stowed chunk it is in. */
  remove(line: Element): void {
    const chunk = this.owners.get(line);
    const lines = chunk && this.stowed.get(chunk);
    if (!lines || !lines.remove(line)) return;
    this.owners.delete(line);
    this.changed(chunk);
  }

  /** The theme's colours changed: the lines of every chunk there is now take them when made again. */
  recolored(): void {
    for (const chunk of this.lines.children) this.stale.add(chunk);
  }

  /** A chunk that left the view (trimmed, or emptied). */
  forget(chunk: Element): void {
    this.observer?.unobserve(chunk);
    this.far.delete(chunk);
    const lines = this.stowed.get(chunk);
    if (lines) for (const own of lines.owned()) this.owners.delete(own);
    this.stowed.delete(chunk);
    this.building.delete(chunk);
  }

  disconnect(): void {
    clearTimeout(this.timer);
    this.observer?.disconnect();
    this.far.clear();
    this.sealed.length = 0;
  }

  /**
   * Visits the chunks of `parent`, newest first, each with whether it is among those kept in the
   * page while the newest text is followed: those filling `KEPT_SCREENS` screens, the newest
   * whatever it holds. `held`, a chunk that stays out of the page for now, is passed over: the newest
   * to be drawn are those before it.
   */
  private fromNewest(parent: ParentNode, rows: number, held: Element | null, visit: (chunk: Element, near: boolean) => void): void {
    let kept = 0;
    for (let chunk = parent.lastElementChild; chunk; chunk = chunk.previousElementSibling) {
      if (chunk === held) continue;
      const near = kept < KEPT_SCREENS * rows;
      if (near) kept += this.lineCount(chunk);
      visit(chunk, near);
    }
  }

  /** A chunk built as data goes into the page as it is. */
  private finish(chunk: Element): void {
    this.building.delete(chunk);
    this.keepPlace(chunk, this.stowed.get(chunk)!);
  }

  /** The chunk keeps its lines as data from now on, and their place: empty, at their height. */
  private keepPlace(chunk: Element, lines: KeptChunk, height = this.heightOf(lines)): void {
    lines.seal();
    (chunk as HTMLElement).style.height = `${height}px`;
    chunk.classList.add('stowed');
  }

  /** The next sweep in `ms`; a later call puts it off again. */
  private later(ms: number): void {
    clearTimeout(this.timer);
    this.timer = setTimeout(() => this.sweep(), ms);
  }

  /** Stows far chunks that may go now (never the newest), for one slice; what is left goes in the next. */
  private sweep(): void {
    this.timer = undefined;
    const until = performance.now() + STOW_SLICE_MS;
    for (const [chunk, height] of this.far) {
      if (performance.now() >= until) {
        this.later(0);
        return;
      }
      if (chunk.parentElement !== this.lines || this.stowed.has(chunk)) this.far.delete(chunk);
      else if (this.mayStow(chunk) && chunk.nextElementSibling !== null) this.stow(chunk, height);
    }
  }

  private seen(entries: IntersectionObserverEntry[]): void {
    const following = this.hooks.following();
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
      // Following, a chunk only within reach stays as it is: the newest screens are kept in the
      // page anyway, and the view looks again once the player scrolls back or the pane resizes.
      if (entry.isIntersecting && following && !inView(entry)) continue;
      if (entry.isIntersecting) {
        this.far.delete(chunk);
        this.unstow(chunk);
      } else if (entry.boundingClientRect.height > 0 && !this.stowed.has(chunk)) {
        this.far.set(chunk, entry.boundingClientRect.height);
      }
    }
    if (this.timer === undefined) this.later(QUIET_MS);
  }

  private mayStow(chunk: Element): boolean {
    return chunk.classList.contains('sealed') && !this.stowed.has(chunk) && this.hooks.stowable(chunk);
  }

  /** The height the lines take, worked out from their text: a chunk that never showed has no other. */
  private heightOf(lines: KeptChunk): number {
    const geometry = this.hooks.geometry();
    const hidingEcho = this.hooks.hidingEcho();
    let rows = 0;
    for (let index = 0; index < lines.count; index++) {
      const own = lines.own(index);
      rows += own ? lineRows(own, geometry, hidingEcho) : wrappedRows(lines.lengthOf(index), geometry.cols);
    }
    return rows * geometry.linePx;
  }

  /**
   * Takes the chunk's lines off the page and keeps them as data, the chunk empty at their height in
   * their place; `height` is the one it was drawn at, when known.
   */
  private stow(chunk: Element, height?: number): void {
    const lines: KeptChunk = new KeptLines();
    this.stowed.set(chunk, lines);
    for (let line = chunk.firstElementChild; line; line = line.nextElementSibling) this.add(chunk, line);
    this.keepPlace(chunk, lines, height);
    chunk.replaceChildren();
    this.far.delete(chunk);
  }
}
