// Chunks far from what shows are kept as markup, not as elements: a line's elements and their
// boxes cost the browser kilobytes, its markup about a hundred bytes. A chunk is built again from
// its markup when it comes near. The markup is the browser's own serialisation of elements this
// view built, with game text only ever in text nodes, so parsing it gives back the same elements
// and the same text: no server text becomes markup on the way.

/** How far above and below what shows chunks stay as elements, in heights of the pane. */
export const KEPT_NEAR = '200%';
/** The newest chunks always stay as elements: the tail's preview copies their lines. */
export const KEPT_NEWEST = 2;
/**
 * Chunks go to markup only once no chunk has gone in for this long (a flood attaches every 40 ms):
 * taking it while a flood pushes chunks up would cost the flood's text a fifth of its speed.
 */
export const QUIET_MS = 300;
/** Markup is taken in slices of about this long, one a task, so a long scrollback never stalls a frame. */
export const STOW_SLICE_MS = 4;

interface Stowed {
  markup: string;
  /** Each line's text, so find searches a stowed chunk without building it. */
  texts: string[];
  /** The colour generation the markup was taken in. */
  colors: number;
}

export interface StowageHooks {
  /** Whether the chunk may go to markup now (no line in it is still being decided or selected). */
  stowable(chunk: Element): boolean;
  /** Works out the chunk's theme-adjusted colours again. */
  recolor(chunk: Element): void;
}

export class Stowage {
  private readonly stowed = new WeakMap<Element, Stowed>();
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
    private readonly hooks: StowageHooks,
  ) {
    const Observer = pane.ownerDocument.defaultView?.IntersectionObserver;
    this.observer = Observer ? new Observer((entries) => this.seen(entries), { root: pane, rootMargin: `${KEPT_NEAR} 0px` }) : null;
  }

  /** A chunk that is full: from now on it may be stowed while far. */
  seal(chunk: Element): void {
    if (this.observer) this.sealed.push(chunk);
  }

  /** After chunks went into the lines: observe the sealed ones there, and stow what may go now. */
  attached(): void {
    let kept = 0;
    for (const chunk of this.sealed) {
      if (chunk.parentElement === this.lines) this.observer!.observe(chunk);
      // Still waiting in the arrivals' fragment; a chunk trimmed meanwhile has no parent at all.
      else if (chunk.parentNode) this.sealed[kept++] = chunk;
    }
    this.sealed.length = kept;
    this.later(QUIET_MS);
  }

  /** The lines the chunk holds, stowed or not. */
  lineCount(chunk: Element): number {
    return this.stowed.get(chunk)?.texts.length ?? chunk.childElementCount;
  }

  /** The texts of a stowed chunk's lines; null for a chunk of elements. */
  texts(chunk: Element): readonly string[] | null {
    return this.stowed.get(chunk)?.texts ?? null;
  }

  /** Builds a stowed chunk's lines again. */
  unstow(chunk: Element): void {
    const record = this.stowed.get(chunk);
    if (!record) return;
    this.stowed.delete(chunk);
    const template = chunk.ownerDocument.createElement('template');
    template.innerHTML = record.markup;
    chunk.replaceChildren(template.content);
    (chunk as HTMLElement).style.removeProperty('height');
    chunk.classList.remove('stowed');
    if (record.colors !== this.colors) this.hooks.recolor(chunk);
  }

  /** The theme's colours changed: stowed chunks take them when built again. */
  recolored(): void {
    this.colors++;
  }

  /** A chunk that left the view (trimmed, or emptied). */
  forget(chunk: Element): void {
    this.observer?.unobserve(chunk);
    this.far.delete(chunk);
    this.stowed.delete(chunk);
  }

  disconnect(): void {
    clearTimeout(this.timer);
    this.observer?.disconnect();
    this.far.clear();
    this.sealed.length = 0;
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
      else if (this.mayStow(chunk)) {
        this.far.delete(chunk);
        this.stow(chunk, height);
      }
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
      } else if (entry.boundingClientRect.height > 0) {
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
    if (!chunk.classList.contains('sealed')) return false;
    let later = chunk.nextElementSibling;
    for (let i = 1; i < KEPT_NEWEST && later; i++) later = later.nextElementSibling;
    return later !== null && this.hooks.stowable(chunk);
  }

  private stow(chunk: Element, height: number): void {
    const texts = Array.from(chunk.children, (line) => line.textContent ?? '');
    this.stowed.set(chunk, { markup: chunk.innerHTML, texts, colors: this.colors });
    (chunk as HTMLElement).style.height = `${height}px`;
    chunk.classList.add('stowed');
    chunk.replaceChildren();
  }
}
