// Chunks made since the view last drew. They are built off the page and attached together at an
// animation frame: lines written into the page itself would make the browser lay them out after
// every read, and a flood would then spend its time drawing lines nobody sees.

/**
 * During a flood the view takes new chunks, and so draws, at most this often: each drawing lays out
 * and paints the whole pane, and the time between goes to the text arriving.
 */
export const ATTACH_GAP_MS = 100;

export class Arrivals {
  private readonly waiting: DocumentFragment;
  private lastAttach = Number.NEGATIVE_INFINITY;

  constructor(private readonly lines: HTMLElement) {
    this.waiting = lines.ownerDocument.createDocumentFragment();
  }

  add(chunk: HTMLElement): void {
    this.waiting.appendChild(chunk);
  }

  /** Whether the chunk is one still waiting. */
  has(chunk: Element): boolean {
    return chunk.parentNode === this.waiting;
  }

  /** Whether the element is in a chunk still waiting. */
  holds(node: Node): boolean {
    return this.waiting.contains(node);
  }

  /** The waiting chunks, in order. */
  get chunks(): ParentNode {
    return this.waiting;
  }

  /** The oldest waiting chunk. */
  get first(): Element | null {
    return this.waiting.firstElementChild;
  }

  /** Milliseconds until a frame may attach: none after a quiet spell, the rest of the gap in a flood. */
  untilDue(now: number): number {
    return this.waits ? Math.max(0, ATTACH_GAP_MS - (now - this.lastAttach)) : 0;
  }

  get waits(): boolean {
    return this.waiting.firstChild !== null;
  }

  /** The chunk that `attach` keeps back: `filling`, when full chunks wait before it. */
  held(filling: Element | null): Element | null {
    return filling !== null && filling === this.waiting.lastChild && filling !== this.waiting.firstChild ? filling : null;
  }

  /**
   * Puts the waiting chunks at the end of the lines, in order. `filling`, the chunk still being
   * written, stays back while full chunks wait before it: in a flood the page then takes only
   * whole chunks and is not changed again between drawings. Answers whether any went in.
   */
  attach(now: number, filling: Element | null = null): boolean {
    if (!this.waits) return false;
    const held = this.held(filling);
    held?.remove();
    this.lines.appendChild(this.waiting);
    if (held) this.waiting.appendChild(held);
    this.lastAttach = now;
    return true;
  }
}
