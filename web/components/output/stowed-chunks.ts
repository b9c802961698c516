// Sealed chunks far from the visible part of the pane are stowed: their lines stay in the page
// (find, copy, the logs and trimming see them as before) but are not displayed, and the chunk
// keeps the height it had, so the scroll bar does not move. The browser's boxes and styles for a
// drawn line cost about twice the line itself; a long scrollback then costs little more than its text.
// The observer reports from the browser's own layout work, so nothing here reads layout.

/** Chunks within this distance of the visible part stay drawn, so scrolling never outruns them. */
export const DRAWN_MARGIN_PX = 3000;

export class StowedChunks {
  private readonly observer: IntersectionObserver | null;
  /** Sealed chunks not yet in the page: watched once they are, or the observer would not report them. */
  private readonly waiting = new Set<Element>();

  constructor(private readonly pane: HTMLElement) {
    const view = pane.ownerDocument.defaultView;
    this.observer =
      view && typeof view.IntersectionObserver === 'function'
        ? new view.IntersectionObserver((entries) => this.seen(entries), { root: pane, rootMargin: `${DRAWN_MARGIN_PX}px 0px` })
        : null;
  }

  /** A chunk that takes no more lines. */
  watch(chunk: Element): void {
    if (!this.observer) return;
    if (chunk.isConnected) this.observer.observe(chunk);
    else this.waiting.add(chunk);
  }

  /** Chunks that went into the page since. */
  attached(): void {
    for (const chunk of this.waiting) {
      if (!chunk.isConnected) continue;
      this.waiting.delete(chunk);
      this.observer!.observe(chunk);
    }
  }

  /** A chunk leaving the view (trimmed, or emptied). */
  forget(chunk: Element): void {
    this.waiting.delete(chunk);
    this.observer?.unobserve(chunk);
  }

  /** Draws the chunk holding `element` again at once (a match that is scrolled to). */
  reveal(element: Element): void {
    const chunk = element.closest('.chunk.stowed');
    if (chunk && this.pane.contains(chunk)) draw(chunk as HTMLElement);
  }

  /** Draws every stowed chunk that the selection touches, so its text can be read whole. */
  revealSelected(selection: Selection | null): void {
    if (!selection || selection.isCollapsed) return;
    for (const chunk of this.pane.querySelectorAll<HTMLElement>('.chunk.stowed'))
      if (selection.containsNode(chunk, true)) draw(chunk);
  }

  disconnect(): void {
    this.observer?.disconnect();
    this.waiting.clear();
  }

  private seen(entries: IntersectionObserverEntry[]): void {
    const selection = this.pane.ownerDocument.getSelection();
    for (const { target, isIntersecting, boundingClientRect } of entries) {
      const chunk = target as HTMLElement;
      if (isIntersecting) draw(chunk);
      // No height: the view itself is not displayed (an inactive tab), and nothing is drawn anyway.
      else if (boundingClientRect.height > 0 && !selection?.containsNode(chunk, true)) stow(chunk, boundingClientRect.height);
    }
  }
}

function stow(chunk: HTMLElement, height: number): void {
  if (chunk.classList.contains('stowed')) return;
  chunk.style.height = `${height}px`;
  chunk.classList.add('stowed');
}

function draw(chunk: HTMLElement): void {
  if (!chunk.classList.contains('stowed')) return;
  chunk.classList.remove('stowed');
  chunk.style.removeProperty('height');
}
